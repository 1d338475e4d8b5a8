// File › Copy to Device…: the chosen playlists' music and the playlists themselves copied into a device's folder
// on the worker, the outcome in the status bar, the folder and layout kept for the next copy.
#include "GuiTestSupport.h"
#include "core/flow/DeviceCopy.h"
#include "core/settings/Preferences.h"
#include "gui/CopyToDeviceDialog.h"
#include "gui/FieldSelectionSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;
using namespace Preferences;

namespace {

class CopyToDeviceTest : public GuiTest
{
protected:
    QString deviceFolder() const { return m_env->home() + u"/Stick"_s; }
    QString musicFolder() const { return m_env->home() + u"/Music"_s; }

    // Two songs whose files exist, with bytes of their own, and playlists holding them.
    void writeLibraryWithFiles()
    {
        QByteArray xml
            = libraryXml({ { 1, u"Alpha"_s, u"Zed"_s, u"One"_s, 1, 201 }, { 2, u"Beta"_s, u"Abba"_s, u"Two"_s, 2, 95 },
                             { 3, u"Gamma"_s, u"Abba"_s, u"Two"_s, 3, 95 } },
                { { u"Road Trip"_s, { 1, 2 }, u"AAAA000000000001"_s }, { u"Sleep"_s, { 3 }, u"AAAA000000000002"_s } });
        const QByteArray music = "file://" + musicFolder().toUtf8() + "/";
        xml.replace("file://localhost/home/u/Music/", music);
        // Where a kept layout starts from.
        xml.replace("<key>Tracks</key>",
            QByteArray("<key>Music Folder</key><string>" + music + "</string>\n\t<key>Tracks</key>"));
        writeLibrary(xml);
        QDir().mkpath(musicFolder() + u"/Zed/One"_s);
        QDir().mkpath(musicFolder() + u"/Abba/Two"_s);
        writeFileBytes(musicFolder() + u"/Zed/One/Alpha.mp3"_s, "alpha bytes");
        writeFileBytes(musicFolder() + u"/Abba/Two/Beta.mp3"_s, "beta");
        writeFileBytes(musicFolder() + u"/Abba/Two/Gamma.mp3"_s, "gamma");
    }

    // The files below the device's folder (the copier's hidden manifest left out), relative, with their bytes.
    QMap<QString, QByteArray> deviceFiles() const
    {
        QMap<QString, QByteArray> files;
        for (QDirIterator it(deviceFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(deviceFolder()).relativeFilePath(file.fileName()), file.readAll());
        }
        return files;
    }
};

} // namespace

TEST_F(CopyToDeviceTest, TheChosenPlaylistsMusicGoesIntoTheFolderChosenAndTheChoiceIsKept)
{
    writeLibraryWithFiles();
    start();
    auto *popUp = find<QComboBox>("playlistPopUp");
    popUp->setCurrentIndex(popUp->findText(u"Road Trip"_s, Qt::MatchContains));
    find<QCheckBox>("playlistChosenButton")->click();
    // The playlist selected is not what goes while another is chosen.
    popUp->setCurrentIndex(popUp->findText(u"Sleep"_s, Qt::MatchContains));

    find<QAction>("copyToDeviceAction")->trigger();
    CopyToDeviceDialog *dialog = m_controller->copyToDeviceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->folderField()->text().isEmpty());
    interaction().folderAnswers.push_back(deviceFolder());
    dialog->findChild<QPushButton *>(u"copyToDeviceChooseButton"_s)->click();
    EXPECT_EQ(QDir::fromNativeSeparators(dialog->folderField()->text()), deviceFolder());
    dialog->keepLayoutButton()->setChecked(false);
    dialog->accept();
    EXPECT_TRUE(m_controller->isBusy());
    waitWhileBusy();

    EXPECT_TRUE(interaction().alerts.isEmpty());
    QMap<QString, QByteArray> files = deviceFiles();
    files.remove(DeviceCopy::manifestName());
    QStringList playlists;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it.key().endsWith(u".mp3"_s))
            playlists.append(it.key());
    }
    // Laid out by the tags, the bytes as they were; the other playlist's song stays behind.
    QStringList songs;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().endsWith(u".mp3"_s))
            songs.append(it.key() + u" = "_s + QString::fromUtf8(it.value()));
    }
    EXPECT_EQ(songs, QStringList({ u"Abba/Two/02 Beta.mp3 = beta"_s, u"Zed/One/01 Alpha.mp3 = alpha bytes"_s }));
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_TRUE(playlists.first().startsWith(u"Road Trip"_s));
    EXPECT_TRUE(files.value(playlists.first()).contains("Zed/One/01 Alpha.mp3"));
    EXPECT_TRUE(m_controller->statusBar()->currentMessage().startsWith(u"copied 2 files"_s))
        << m_controller->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(find<QAction>("copyToDeviceAction")->isEnabled());

    EXPECT_EQ(store().stringForKey(QString(prDeviceCopyFolder)), deviceFolder());
    EXPECT_FALSE(store().boolForKey(QString(prDeviceCopyKeepLayout)));

    // A second copy, with the library's folders kept, finds the last folder offered; nothing but the choice changed.
    find<QAction>("copyToDeviceAction")->trigger();
    EXPECT_EQ(QDir::fromNativeSeparators(dialog->folderField()->text()), deviceFolder());
    dialog->keepLayoutButton()->setChecked(true);
    dialog->accept();
    waitWhileBusy();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_EQ(deviceFiles().value(u"Zed/One/Alpha.mp3"_s), "alpha bytes");
    EXPECT_FALSE(deviceFiles().contains(u"Zed/One/01 Alpha.mp3"_s));
    EXPECT_TRUE(store().boolForKey(QString(prDeviceCopyKeepLayout)));
}

TEST_F(CopyToDeviceTest, WithNoneChosenTheSelectedPlaylistGoesAndAFailureIsAlerted)
{
    writeLibraryWithFiles();
    start();
    auto *popUp = find<QComboBox>("playlistPopUp");
    popUp->setCurrentIndex(popUp->findText(u"Sleep"_s, Qt::MatchContains));
    find<QAction>("copyToDeviceAction")->trigger();
    CopyToDeviceDialog *dialog = m_controller->copyToDeviceDialog();
    dialog->folderField()->setText(deviceFolder());
    dialog->accept();
    waitWhileBusy();
    EXPECT_TRUE(deviceFiles().contains(u"Abba/Two/03 Gamma.mp3"_s));
    EXPECT_FALSE(deviceFiles().contains(u"Zed/One/01 Alpha.mp3"_s));

    // A folder that cannot be made: a file is in its way.
    writeFileBytes(m_env->home() + u"/NotAFolder"_s, "file");
    find<QAction>("copyToDeviceAction")->trigger();
    dialog->folderField()->setText(m_env->home() + u"/NotAFolder/Stick"_s);
    dialog->accept();
    waitWhileBusy();
    ASSERT_EQ(interaction().alerts.size(), 1);
    EXPECT_EQ(interaction().alerts.first().title, u"Copy to Device"_s);
    EXPECT_TRUE(find<QAction>("copyToDeviceAction")->isEnabled());
}
