/*
 * Runs the shared preferences window, which edits the stored music folder path and web server path
 * and counts how many songs of the current playlist get a link under the music folder shown. The
 * window is built on the first showPanel and kept between uses. setCurrentPlaylist may come before
 * that; it then only stores its values until the build loads them. User edits are stored at once,
 * while text the program sets is not, because only textEdited stores and setText does not send it.
 */
#include "PrefsPanel.h"

#include "core/html/HTMLLinks.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/Preferences.h"
#include "ui_Prefs.h"

#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {
// Made on first use by sharedInstance and cleared only by destroySharedInstance.
PrefsPanel *s_sharedInstance = nullptr;

// "12 of 44 songs get a link", for the songs of `playlist` under `musicFolder`. Whole sentences, as the
// languages agree the verb with different numbers.
QString linkCountText(const Playlist &playlist, const QString &musicFolder)
{
    const SongList songs = playlist.getSongs();
    const qsizetype linked = HTMLLinks::countLinked(songs, musicFolder);
    // The singular form is used only for a one-song playlist; with many songs and exactly one
    // linked, the verb is "gets". Example: 1 linked of 44 gives "…: 1 of 44 songs gets a link".
    const QString sentence = songs.size() == 1 ? PrefsPanel::tr("\u201c%1\u201d: %2 of %3 song gets a link")
        : linked == 1                          ? PrefsPanel::tr("\u201c%1\u201d: %2 of %3 songs gets a link")
                                               : PrefsPanel::tr("\u201c%1\u201d: %2 of %3 songs get a link");
    return sentence.arg(playlist.getName(), QString::number(linked), QString::number(songs.size()));
}
} // namespace

PrefsPanel &PrefsPanel::sharedInstance()
{
    // Later calls get the same panel; hasSharedInstance asks without creating one.
    if (!s_sharedInstance)
        s_sharedInstance = new PrefsPanel;
    return *s_sharedInstance;
}

bool PrefsPanel::hasSharedInstance()
{
    return s_sharedInstance != nullptr;
}

void PrefsPanel::destroySharedInstance()
{
    delete s_sharedInstance;
    s_sharedInstance = nullptr;
}

PrefsPanel::PrefsPanel() = default;

PrefsPanel::~PrefsPanel() = default;

void PrefsPanel::showPanel()
{
    // m_mainTabView is set only once the window is built, so building it and centring it on the
    // primary screen happen on the first call only; later calls just bring it forward.
    if (!m_mainTabView) {
        m_window = std::make_unique<QDialog>();
        m_ui = std::make_unique<Ui::Prefs>();
        m_ui->setupUi(m_window.get());
        m_mainTabView = m_ui->mainTabView;
        m_musicPathField = m_ui->musicPathField;
        m_serverPathField = m_ui->serverPathField;
        // Only the user's edits are stored: textEdited is not sent when the program sets the text.
        connect(m_musicPathField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_musicPathField); });
        connect(m_serverPathField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_serverPathField); });
        connect(m_ui->findMusicFolderButton, &QPushButton::clicked, this, &PrefsPanel::findMusicFolderPath);
        connect(m_ui->useLibraryMusicFolderButton, &QPushButton::clicked, this, &PrefsPanel::useLibraryMusicFolder);
        // Typed, chosen or offered: the count follows the field.
        connect(m_musicPathField, &QLineEdit::textChanged, this, &PrefsPanel::updateLinkCount);
        // Closing only hides the window; it must not keep the application alive once the main window closes.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_window->setContextMenuPolicy(Qt::NoContextMenu);
        // Loads the stored paths and any library folder and playlist that setCurrentPlaylist kept
        // before the window existed.
        awakeFromNib();

        m_window->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PrefsPanel::showLinksPanel()
{
    showPanel();
    m_mainTabView->setCurrentIndex(0);
}

void PrefsPanel::awakeFromNib()
{
    m_musicPathField->setText(Preferences::stringFor(Preferences::prMusicFolderPath));
    m_serverPathField->setText(Preferences::stringFor(Preferences::prWebServerPath));
    updateLibraryFolder();
    updateLinkCount();
}

QLabel *PrefsPanel::linkCountLabel() const
{
    // Null until the window is built.
    return m_ui ? m_ui->linkCountLabel : nullptr;
}

void PrefsPanel::setCurrentPlaylist(const std::optional<Playlist> &playlist, const QString &libraryMusicFolder)
{
    m_playlist = playlist;
    m_libraryMusicFolder = libraryMusicFolder;
    // The library names its folder with a "/" at the end; the field is written without one.
    while (m_libraryMusicFolder.size() > 1 && m_libraryMusicFolder.endsWith(u'/'))
        m_libraryMusicFolder.chop(1);
    // Before the window exists, only the values are kept; awakeFromNib shows them when it is
    // built.
    if (!m_ui)
        return;
    updateLibraryFolder();
    updateLinkCount();
}

void PrefsPanel::useLibraryMusicFolder()
{
    // With no library folder known, the button is disabled and this does nothing.
    if (m_libraryMusicFolder.isEmpty())
        return;
    // Stored before the field is set, since setText sends no textEdited to store it; the field's
    // textChanged still updates the count.
    UserDefaults::standardUserDefaults().setObject(m_libraryMusicFolder, QString(Preferences::prMusicFolderPath));
    if (m_musicPathField)
        m_musicPathField->setText(m_libraryMusicFolder);
}

void PrefsPanel::updateLibraryFolder()
{
    m_ui->useLibraryMusicFolderButton->setEnabled(!m_libraryMusicFolder.isEmpty());
    m_ui->useLibraryMusicFolderButton->setToolTip(m_libraryMusicFolder);
    m_musicPathField->setPlaceholderText(m_libraryMusicFolder.isEmpty() ? tr("/home/you/Music") : m_libraryMusicFolder);
}

void PrefsPanel::updateLinkCount()
{
    // Counts against the field's text as it stands, which matches what is stored once any edit has
    // been stored.
    m_ui->linkCountLabel->setText(m_playlist ? linkCountText(*m_playlist, m_musicPathField->text()) : QString());
}

void PrefsPanel::controlTextDidChange(QLineEdit *field)
{
    // Stored as typed: not trimmed, not expanded, not checked.
    if (field == m_musicPathField)
        UserDefaults::standardUserDefaults().setObject(field->text(), QString(Preferences::prMusicFolderPath));
    else if (field == m_serverPathField)
        UserDefaults::standardUserDefaults().setObject(field->text(), QString(Preferences::prWebServerPath));
}

void PrefsPanel::findMusicFolderPath()
{
    const std::optional<QString> folder = getFolderPathWithOpenPanel();
    if (!folder)
        return;
    UserDefaults::standardUserDefaults().setObject(*folder, QString(Preferences::prMusicFolderPath));
    if (m_musicPathField)
        m_musicPathField->setText(*folder);
}

void PrefsPanel::settingsChangedOnDisk()
{
    // Does not create the panel just to refresh it.
    if (!hasSharedInstance())
        return;
    const PrefsPanel &prefs = sharedInstance();
    // setText() does not send textEdited, so this stores nothing.
    if (QLineEdit *field = prefs.musicPathField())
        field->setText(Preferences::stringFor(Preferences::prMusicFolderPath));
    if (QLineEdit *field = prefs.serverPathField())
        field->setText(Preferences::stringFor(Preferences::prWebServerPath));
}

std::optional<QString> PrefsPanel::getFolderPathWithOpenPanel()
{
    const std::optional<QString> chosen = UserInteraction::current().chooseFolder(PathUtils::homeDirectory());
    if (!chosen)
        return std::nullopt;
    // Song locations name the real folders, so a link to a folder is followed to its target.
    const QString target = QFileInfo(*chosen).canonicalFilePath();
    return target.isEmpty() ? *chosen : target;
}
