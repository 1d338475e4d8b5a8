/*
 * Checks the swap of the core's globals: while a ScopedCoreGlobals lives, the settings store, the
 * interaction and, if one is given, the localization table it was built with are what the core's
 * accessors return, and its end puts back whatever the enclosing scope had installed. The
 * Installed snapshot compares store and interaction by address and the table by how it translates
 * "Name". With nothing installed, the accessors abort instead of reaching some default.
 */
#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "core/settings/ScopedCoreGlobals.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the core reaches right now.
struct Installed
{
    UserDefaults *store;
    UserInteraction *interaction;
    QString localized; // "Name" looked up in the table in use
};

// Goes through the same static accessors the core code calls, so the snapshot shows exactly what
// that code would reach.
Installed installed()
{
    return { &UserDefaults::standardUserDefaults(), &UserInteraction::current(),
        Localization::localizedString(u"Name"_s) };
}

// Addresses are compared, so a different store holding equal settings would still fail the check.
void expectInstalled(const Installed &expected)
{
    const Installed now = installed();
    EXPECT_EQ(now.store, expected.store);
    EXPECT_EQ(now.interaction, expected.interaction);
    EXPECT_EQ(now.localized, expected.localized);
}

} // namespace

TEST(ScopedCoreGlobals, NestedHelpersPutBackWhatWasInstalledBefore)
{
    UserDefaults outerStore, innerStore, innermostStore;
    ScriptedInteraction outerInteraction, innerInteraction, innermostInteraction;
    {
        // An empty table leaves "Name" as it is, which is why outerState expects the key itself
        // back.
        const ScopedCoreGlobals outer(outerStore, outerInteraction, QHash<QString, QString> {});
        const Installed outerState { &outerStore, &outerInteraction, u"Name"_s };
        expectInstalled(outerState);
        {
            const ScopedCoreGlobals inner(
                innerStore, innerInteraction, QHash<QString, QString> { { u"Name"_s, u"Nom"_s } });
            const Installed innerState { &innerStore, &innerInteraction, u"Nom"_s };
            expectInstalled(innerState);
            {
                // No table: the one in use stays.
                const ScopedCoreGlobals innermost(innermostStore, innermostInteraction);
                // The table is still inner's "Nom" even though the store and the interaction
                // changed.
                expectInstalled({ &innermostStore, &innermostInteraction, u"Nom"_s });
            }
            // Leaving innermost restores all three, with the table unchanged throughout.
            expectInstalled(innerState);
        }
        expectInstalled(outerState);
    }
}

// Runs with no ScopedCoreGlobals alive; Preferences::stringFor dies with the store's message, so
// it reads through the installed store as well.
TEST(ScopedCoreGlobalsDeathTest, TheStoreRefusesWhenNoneIsInstalled)
{
    // Never a silent fallback to the user's own settings file.
    EXPECT_DEATH(UserDefaults::standardUserDefaults(), "no settings store installed");
    EXPECT_DEATH(Preferences::stringFor(Preferences::prHTMLHeader), "no settings store installed");
    EXPECT_DEATH(UserInteraction::current(), "no interaction installed");
}
