// The table's search over a game's name, its stored genre and the genre as shown.

#include "game_search.h"

#include <QtTest>

using namespace app_i18n;

class TestGameSearch : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void key_folds_the_four_is();
};

void TestGameSearch::matches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("genre"); // stored, Turkish
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("kept");

    // As before: empty or blank queries keep everything; names and stored genres in any case.
    QTest::newRow("empty") << ""
                           << "Diablo IV"
                           << "Aksiyon RPG"
                           << "en" << true;
    QTest::newRow("blank") << " \t "
                           << "Diablo IV"
                           << "Aksiyon RPG"
                           << "en" << true;
    QTest::newRow("name, lower") << "diablo"
                                 << "Diablo IV"
                                 << "Aksiyon RPG"
                                 << "en" << true;
    QTest::newRow("name, trimmed") << "  kingdom come "
                                   << "Kingdom Come: Deliverance II"
                                   << "RPG"
                                   << "tr" << true;
    QTest::newRow("name, capital I") << "DIABLO"
                                     << "Diablo IV"
                                     << "Aksiyon RPG"
                                     << "tr" << true;
    QTest::newRow("stored genre in English") << "açık"
                                             << "Starfield"
                                             << "AAA / Açık Dünya"
                                             << "en" << true;
    QTest::newRow("stored genre in German") << "aksiyon"
                                            << "Doom Eternal"
                                            << "Aksiyon"
                                            << "de" << true;
    QTest::newRow("nothing") << "zelda"
                             << "Diablo IV"
                             << "Aksiyon RPG"
                             << "tr" << false;

    // Turkish capitals.
    QTest::newRow("name with İ") << "Dİablo"
                                 << "Diablo IV"
                                 << "Aksiyon RPG"
                                 << "tr" << true;
    QTest::newRow("genre in capitals with İ") << "SİMÜLASYON"
                                              << "Euro Truck Simulator 2"
                                              << "Simülasyon"
                                              << "tr" << true;
    QTest::newRow("genre in capitals with I") << "AÇIK DÜNYA"
                                              << "Starfield"
                                              << "AAA / Açık Dünya"
                                              << "tr" << true;
    QTest::newRow("AÇIK in English") << "AÇIK"
                                     << "Starfield"
                                     << "AAA / Açık Dünya"
                                     << "en" << true;
    QTest::newRow("dotless ı for i") << "dıablo"
                                     << "Diablo IV"
                                     << "Aksiyon RPG"
                                     << "tr" << true;
    QTest::newRow("capital İ for i in a name") << "SEKİRO"
                                               << "Sekiro: Shadows Die Twice"
                                               << "RPG / Souls-like"
                                               << "en" << true;

    // The genre as the table shows it, in each language.
    QTest::newRow("en racing") << "racing"
                               << "Forza Horizon 5"
                               << "Yarış"
                               << "en" << true;
    QTest::newRow("en ACTION") << "ACTION"
                               << "Doom Eternal"
                               << "Aksiyon"
                               << "en" << true;
    QTest::newRow("en open world") << "open world"
                                   << "Starfield"
                                   << "AAA / Açık Dünya"
                                   << "en" << true;
    QTest::newRow("de Rennspiel") << "rennspiel"
                                  << "Forza Horizon 5"
                                  << "Yarış"
                                  << "de" << true;
    QTest::newRow("es acción") << "ACCIÓN"
                               << "Doom Eternal"
                               << "Aksiyon"
                               << "es" << true;
    QTest::newRow("ru ГОНКИ") << "ГОНКИ"
                              << "Forza Horizon 5"
                              << "Yarış"
                              << "ru" << true;
    QTest::newRow("ja レース") << "レース"
                               << "Forza Horizon 5"
                               << "Yarış"
                               << "ja" << true;
    QTest::newRow("zh 竞速") << "竞速"
                             << "Forza Horizon 5"
                             << "Yarış"
                             << "zh" << true;
    QTest::newRow("ar سباق") << "سباق"
                             << "Forza Horizon 5"
                             << "Yarış"
                             << "ar" << true;
    QTest::newRow("untranslated label") << "sandbox"
                                        << "Minecraft"
                                        << "Sandbox"
                                        << "ja" << true;

    // Another language's label is not the shown one.
    QTest::newRow("English label in Turkish") << "racing"
                                              << "Forza Horizon 5"
                                              << "Yarış"
                                              << "tr" << false;
    QTest::newRow("German label in English") << "rennspiel"
                                             << "Forza Horizon 5"
                                             << "Yarış"
                                             << "en" << false;
    QTest::newRow("unknown language: Turkish labels") << "yarış"
                                                      << "Forza Horizon 5"
                                                      << "Yarış"
                                                      << "fr" << true;
}

void TestGameSearch::matches()
{
    QFETCH(QString, query);
    QFETCH(QString, name);
    QFETCH(QString, genre);
    QFETCH(QString, lang);
    QFETCH(bool, kept);
    QCOMPARE(game_matches_search(query, name, genre, lang), kept);
}

void TestGameSearch::key_folds_the_four_is()
{
    const QString expected = QStringLiteral("iiii");
    QCOMPARE(search_key(QStringLiteral("Iİıi")), expected);
    QCOMPARE(search_key(QStringLiteral("ŞİMDİ")), QStringLiteral("şimdi"));
    QCOMPARE(search_key(QString()), QString());
    // A lone surrogate is no reason to fail.
    QString odd = QStringLiteral("a");
    odd.append(QChar(0xD800));
    QCOMPARE(search_key(odd).size(), 2);
}

QTEST_GUILESS_MAIN(TestGameSearch)
#include "tst_game_search.moc"
