#include "fixture_databases.h"
#include "hardware_detect.h"

#include <QSet>
#include <QtTest>

using namespace calculator;
using namespace hardware_detect;

namespace {

// Order matters: it breaks ties. Two games share a key, one has a key shorter than five.
const std::unique_ptr<Databases> kDb = make_databases({}, {},
                                                      {
                                                          game("cyberpunk2077", "Cyberpunk 2077"),
                                                          game("apex-legends", "Apex Legends"),
                                                          game("stardew-valley", "Stardew Valley"),
                                                          game("hell-let-loose", "Hell Let Loose"),
                                                          game("dayz", "DayZ"),
                                                          game("battlefield-5", "Battlefield V"),
                                                          game("battlefield-2042", "Battlefield 2042"),
                                                          game("far-cry-6", "Far Cry 6"),
                                                          game("far-cry-5", "Far Cry 5"),
                                                          game("valhalla-hills", "Valhalla Hills"),
                                                          game("content-warning", "Content Warning"),
                                                          game("the-witcher-3", "The Witcher 3"),
                                                          game("the-witcher-3-goty", "The Witcher 3!"),
                                                      });

} // namespace

class TestGameRecognition : public QObject {
    Q_OBJECT
private slots:
    void alias_table();
    void split_path_data();
    void split_path();
    void base_name_data();
    void base_name();
    void keys_data();
    void keys();
    void match_data();
    void match();
    void empty_database();
};

// The table as published: 138 keys for 96 games, every key of a-z and 0-9, no key twice.
void TestGameRecognition::alias_table()
{
    QCOMPARE(_GAME_EXE_ALIASES.size(), size_t(138));
    QSet<QString> keys;
    QSet<QString> ids;
    for (const GameAlias &alias : _GAME_EXE_ALIASES) {
        const QString key = QString::fromLatin1(alias.key);
        QCOMPARE(_alias_key(key), key);
        keys.insert(key);
        ids.insert(QString::fromLatin1(alias.game_id));
    }
    QCOMPARE(keys.size(), 138);
    QCOMPARE(ids.size(), 96);
}

void TestGameRecognition::split_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("parent");
    QTest::newRow("forward") << "C:/Games/Apex/r5apex.exe"
                             << "r5apex.exe"
                             << "Apex";
    QTest::newRow("backward") << "C:\\Games\\Apex\\r5apex.exe"
                              << "r5apex.exe"
                              << "Apex";
    QTest::newRow("mixed, doubled") << "C:\\Games//Apex\\\\r5apex.exe"
                                    << "r5apex.exe"
                                    << "Apex";
    QTest::newRow("drive root") << "C:/r5apex.exe"
                                << "r5apex.exe"
                                << "";
    QTest::newRow("drive without separator") << "C:r5apex.exe"
                                             << "r5apex.exe"
                                             << "";
    QTest::newRow("bare file") << "r5apex.exe"
                               << "r5apex.exe"
                               << "";
    QTest::newRow("rooted") << "/Apex/r5apex.exe"
                            << "r5apex.exe"
                            << "Apex";
    QTest::newRow("share root") << "\\\\server\\share\\r5apex.exe"
                                << "r5apex.exe"
                                << "";
    QTest::newRow("share folder") << "\\\\server\\share\\Apex\\r5apex.exe"
                                  << "r5apex.exe"
                                  << "Apex";
    QTest::newRow("share, forward") << "//server/share/Apex/r5apex.exe"
                                    << "r5apex.exe"
                                    << "Apex";
    QTest::newRow("share only") << "\\\\server\\share"
                                << ""
                                << "";
    QTest::newRow("unc long form") << "\\\\?\\UNC\\server\\share\\r5apex.exe"
                                   << "r5apex.exe"
                                   << "";
    QTest::newRow("long drive form") << "\\\\?\\C:\\Apex\\r5apex.exe"
                                     << "r5apex.exe"
                                     << "Apex";
    QTest::newRow("trailing separator") << "Games/Apex/"
                                        << ""
                                        << "Apex";
    QTest::newRow("spaces kept") << "D:/ Apex /r5apex.exe"
                                 << "r5apex.exe"
                                 << " Apex ";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestGameRecognition::split_path()
{
    QFETCH(QString, path);
    QFETCH(QString, file_name);
    QFETCH(QString, parent);
    const PathParts parts = _split_path(path);
    QCOMPARE(parts.file_name, file_name);
    QCOMPARE(parts.parent, parent);
}

void TestGameRecognition::base_name_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("base");
    QTest::newRow("exe") << "Cyberpunk2077.exe"
                         << "Cyberpunk2077";
    QTest::newRow("two dots") << "game.v2.exe"
                              << "game.v2";
    QTest::newRow("only extension") << ".exe"
                                    << ".exe";
    QTest::newRow("dots only before") << "..exe"
                                      << "..exe";
    QTest::newRow("leading dots then name") << "..a.exe"
                                            << "..a";
    QTest::newRow("trailing dot") << "game."
                                  << "game";
    QTest::newRow("no extension") << "game"
                                  << "game";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGameRecognition::base_name()
{
    QFETCH(QString, file_name);
    QFETCH(QString, base);
    QCOMPARE(_base_name(file_name), base);
}

void TestGameRecognition::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("game");
    QTest::newRow("spaces") << "Hell Let Loose"
                            << "hellletloose"
                            << "HELLLETLOOSE";
    QTest::newRow("punctuation") << "CS:GO"
                                 << "csgo"
                                 << "CSGO";
    QTest::newRow("digits") << "Cyberpunk 2077"
                            << "cyberpunk2077"
                            << "CYBERPUNK2077";
    // The alias key lower-cases first, the game key strips first: only ASCII letters survive both.
    QTest::newRow("non-ascii") << QString::fromUtf8("Straße Ünal") << "straenal"
                               << "STRAENAL";
    // Case mapping is the locale-free Unicode one: a Turkish locale would turn I into dotless i.
    QTest::newRow("capital I, dotted capital I") << QString::fromUtf8("GTA IV İ") << "gtaivi"
                                                 << "GTAIV";
    // A lone surrogate is no letter: the letter after it stays (Qt's own case mapping pairs them).
    QTest::newRow("lone surrogate") << QString::fromUtf16(u"Apex\xD800S") << "apexs"
                                    << "APEXS";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestGameRecognition::keys()
{
    QFETCH(QString, text);
    QFETCH(QString, alias);
    QFETCH(QString, game);
    QCOMPARE(_alias_key(text), alias);
    QCOMPARE(_game_key(text), game);
}

void TestGameRecognition::match_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id"); // empty for none
    // The documented examples.
    QTest::newRow("containment past generic folders") << "C:/Games/Cyberpunk 2077/bin/x64/Cyberpunk2077.exe"
                                                      << "cyberpunk2077";
    QTest::newRow("parent alias") << "C:\\Games\\Apex\\r5apex.exe"
                                  << "apex-legends";
    QTest::newRow("base alias with space") << "E:/Games/Stardew Valley/Stardew Valley.exe"
                                           << "stardew-valley";
    QTest::newRow("short alias") << "E:/Games/Hell Let Loose/HLL.exe"
                                 << "hell-let-loose";
    QTest::newRow("fuzzy typo") << "D:/Cyberpnk2077.exe"
                                << "cyberpunk2077";
    QTest::newRow("nothing but generic") << "C:/Games/Foo/Binaries/Win64/Game.exe"
                                         << "";
    // Aliases.
    QTest::newRow("alias ignores case") << "C:/GAMES/APEX/R5APEX.EXE"
                                        << "apex-legends";
    QTest::newRow("folder alias") << "D:/Games/Hell Let Loose/launcher.exe"
                                  << "hell-let-loose";
    QTest::newRow("missing id, then parent alias") << "C:/Games/Apex/rust.exe"
                                                   << "apex-legends";
    QTest::newRow("missing id, then containment") << "C:/Games/valhalla.exe"
                                                  << "valhalla-hills";
    QTest::newRow("short key by alias") << "C:/DayZ/DayZ.exe"
                                        << "dayz";
    // Containment.
    QTest::newRow("scored by game key length") << "C:/Games/Battlefield/bf.exe"
                                               << "battlefield-2042";
    QTest::newRow("equal scores keep the first") << "C:/Games/Far Cry/fc.exe"
                                                 << "far-cry-6";
    QTest::newRow("clue inside game key") << "C:/Games/Stardew/launcher.exe"
                                          << "stardew-valley";
    QTest::newRow("equal game keys keep the first") << "C:/The Witcher 3.exe"
                                                    << "the-witcher-3";
    QTest::newRow("short key never contained") << "C:/Games/DayZ Standalone Edition/start.exe"
                                               << "";
    QTest::newRow("parent folder counts") << "D:/Games/Content Warning/launcher.exe"
                                          << "content-warning";
    QTest::newRow("generic parent, any case and spaces") << "D:/Games/ CONTENT /launcher.exe"
                                                         << "";
    // Fuzzy.
    QTest::newRow("short key by fuzzy") << "C:/Games/Bohemia/DayZ_x64.exe"
                                        << "dayz";
    QTest::newRow("fuzzy maps to first equal key") << "C:/Witcher3x.exe"
                                                   << "the-witcher-3";
    QTest::newRow("fuzzy ignores the parent") << "C:/Games/Cyberpnk 2077/launcher.exe"
                                              << "";
    QTest::newRow("five characters reach fuzzy") << "C:/Games/Bohemia/Dayz1.exe"
                                                 << "dayz";
    QTest::newRow("four do not") << "C:/Games/Bohemia/DayX.exe"
                                 << "";
    QTest::newRow("below cutoff") << "C:/Tools/notepad.exe"
                                  << "";
    // Degenerate paths.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only extension") << "C:/Games/.exe"
                                    << "";
    QTest::newRow("folder only") << "C:/Games/Stardew Valley/"
                                 << "stardew-valley";
    QTest::newRow("share root") << "\\\\nas\\Apex\\r5apex.exe"
                                << "";
    // Deeper: when the designed steps find nothing, the folders above the parent.
    QTest::newRow("deeper: past generic folders") << "D:/Lib/Stardew Valley/bin/x64/run.exe"
                                                  << "stardew-valley";
    QTest::newRow("deeper: alias of any before containment") << "C:/Lib/Apex/Far Cry/Binaries/Win64/x.exe"
                                                             << "apex-legends";
    QTest::newRow("deeper: nearest first") << "C:/Lib/Battlefield 2042/Far Cry/Binaries/Win64/x.exe"
                                           << "far-cry-6";
    QTest::newRow("deeper: three folders") << "C:/Lib/Apex/a/b/Binaries/Win64/x.exe"
                                           << "apex-legends";
    QTest::newRow("deeper: no fourth") << "C:/Lib/Apex/a/b/c/Binaries/Win64/x.exe"
                                       << "";
    QTest::newRow("deeper: three above a non-generic parent") << "C:/Lib/Apex/a/b/c/d/x.exe"
                                                              << "";
    QTest::newRow("deeper: designed steps keep their result") << "C:/Lib/Apex/Cyberpunk 2077/Stardew.exe"
                                                              << "cyberpunk2077";
    QTest::newRow("deeper: not from a steam library up") << "D:/Apex/steamapps/common/Tool/bin/x.exe"
                                                         << "";
    QTest::newRow("deeper: not from program files up") << "C:/Apex/Program Files (x86)/Tool/bin/x.exe"
                                                       << "";
    QTest::newRow("deeper: not a wine drive") << "/opt/Apex/drive_c/Tool/bin/x.exe"
                                              << "";
    QTest::newRow("deeper: not a home folder") << "C:/Users/Apex/Downloads/setup.exe"
                                               << "";
    QTest::newRow("deeper: not a linux home") << "/home/apex/Downloads/setup.sh"
                                              << "";
    QTest::newRow("deeper: a folder under the home") << "/home/emre/Apex/x/setup.sh"
                                                     << "apex-legends";
    QTest::newRow("lone surrogate in a folder name") << QString::fromUtf16(u"D:/Games/Apex\xD800S/launcher.exe") << "";
}

void TestGameRecognition::match()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    const GameRecord *found = match_game_from_path(path, *kDb);
    QCOMPARE(found ? found->id : QString(), id);
    if (found) // the very record of the database
        QVERIFY(found >= &kDb->games.front() && found <= &kDb->games.back());
}

void TestGameRecognition::empty_database()
{
    const auto db = make_databases({}, {}, {});
    QCOMPARE(match_game_from_path("C:/Games/Apex/r5apex.exe", *db), nullptr);
    QCOMPARE(match_game_from_path("D:/Cyberpnk2077.exe", *db), nullptr);
}

QTEST_APPLESS_MAIN(TestGameRecognition)
#include "tst_game_recognition.moc"
