/*
 * Swaps in the standard settings store, the user interaction and, optionally, a string table,
 * keeping what each setter hands back. The destructor puts them back in reverse order.
 */
#include "ScopedCoreGlobals.h"

#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"

ScopedCoreGlobals::ScopedCoreGlobals(
    UserDefaults &store, UserInteraction &interaction, std::optional<QHash<QString, QString>> table)
    : m_previousStore(UserDefaults::setStandardUserDefaults(&store))
    , m_previousInteraction(UserInteraction::setCurrent(&interaction))
{
    if (table)
        m_previousTable = Localization::setTable(*table);
}

ScopedCoreGlobals::~ScopedCoreGlobals()
{
    // Only a table that was replaced is put back.
    if (m_previousTable)
        Localization::setTable(*m_previousTable);
    UserInteraction::setCurrent(m_previousInteraction);
    UserDefaults::setStandardUserDefaults(m_previousStore);
}
