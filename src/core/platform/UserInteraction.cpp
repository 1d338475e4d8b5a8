#include "UserInteraction.h"

#include <QtGlobal>
#include <utility>

namespace {
UserInteraction *s_current = nullptr;
} // namespace

UserInteraction &UserInteraction::current()
{
    // A core that reaches for the user before a front end installed its interaction is a programming error.
    UserInteraction *const interaction = s_current;
    Q_ASSERT_X(interaction, "UserInteraction::current", "no interaction installed");
    if (!interaction)
        qFatal("UserInteraction::current: no interaction installed");
    return *interaction;
}

std::optional<QString> UserInteraction::chooseColor(const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<QString> UserInteraction::chooseFileToOpen(const OpenFileRequest &)
{
    return std::nullopt;
}

void UserInteraction::showAbout(const QString &, const QString &) { }

void UserInteraction::showAboutToolkit() { }

UserInteraction *UserInteraction::setCurrent(UserInteraction *interaction)
{
    return std::exchange(s_current, interaction);
}
