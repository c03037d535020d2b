// The Contact page: the form, its checks, the send on a worker and the feedback line.

#include "gui_test_main.h"
#include "loopback_service.h"

#include "pages/contact_tab.h"
#include "telemetry.h"
#include "widgets/ui_text.h"
#include "workers/one_shot_worker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

class TestContactTab : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testapp::LoopbackService> service;

    QList<testnet::Request> contact_requests() const
    {
        QList<testnet::Request> found;
        for (const testnet::Request &request : service->server().requests())
            if (request.target == testapp::LoopbackService::CONTACT_PATH)
                found.append(request);
        return found;
    }

    static void fill(ContactTab &tab, const QString &name, const QString &email, const QString &message)
    {
        QTest::keyClicks(tab.name_input, name);
        QTest::keyClicks(tab.email_input, email);
        // Line breaks as the Return key types them.
        const QStringList lines = message.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(tab.message_input, Qt::Key_Return);
            QTest::keyClicks(tab.message_input, lines.at(i));
        }
    }

    static QString feedback_colour(const ContactTab &tab)
    {
        const QString style = tab.feedback_label->styleSheet();
        if (style.contains(QLatin1String("#63d67a")))
            return QStringLiteral("success");
        if (style.contains(QLatin1String("#ffb84d")))
            return QStringLiteral("failure");
        return style;
    }

    static bool idle(const ContactTab &tab) { return tab.send_btn->isEnabled(); }

private slots:
    void initTestCase()
    {
        service = std::make_unique<testapp::LoopbackService>();
        QVERIFY2(service->ok(), qPrintable(service->error()));
    }

    void init()
    {
        service->server().answer("POST", testapp::LoopbackService::CONTACT_PATH,
                                 testnet::Answer::json(200, "{\"ok\":true}"));
    }

    void blank_field_sends_nothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("name of spaces only") << "   "
                                             << "a@b.example"
                                             << "Hello";
        QTest::newRow("no e-mail") << "Ada"
                                   << ""
                                   << "Hello";
        QTest::newRow("message of blank lines") << "Ada"
                                                << "a@b.example"
                                                << " \n  \n";
    }
    void blank_field_sends_nothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, message);
        const int before = contact_requests().size();
        ContactTab tab(QStringLiteral("en"), service->context());
        QVERIFY(tab.feedback_label->isHidden());
        fill(tab, name, email, message);
        QTest::mouseClick(tab.send_btn, Qt::LeftButton);

        const ui_text::Texts t(QStringLiteral("en"));
        QVERIFY(!tab.feedback_label->isHidden());
        QCOMPARE(tab.feedback_label->text(), t(QStringLiteral("contact_error_fields")));
        QCOMPARE(feedback_colour(tab), QStringLiteral("failure"));
        QVERIFY(idle(tab));
        QCOMPARE(tab.send_btn->text(), t(QStringLiteral("contact_send_btn")));
        QTest::qWait(200);
        QCOMPARE(contact_requests().size(), before);
        QCOMPARE(OneShotWorker::alive(), 0);
    }

    void accepted_clears_inputs_and_shows_success()
    {
        const int before = contact_requests().size();
        auto answer = testnet::Answer::json(200, "{\"ok\":true}");
        answer.delay_ms = 200;
        service->server().answer("POST", testapp::LoopbackService::CONTACT_PATH, answer);

        ContactTab tab(QStringLiteral("tr"), service->context());
        fill(tab, QStringLiteral("  Ada Lovelace "), QStringLiteral(" ada@example.org"),
             QStringLiteral("\n  First line\nsecond line  \n"));
        QTest::mouseClick(tab.send_btn, Qt::LeftButton);

        const ui_text::Texts t(QStringLiteral("tr"));
        // Sending: the button says so and cannot be pressed again.
        QVERIFY(!tab.send_btn->isEnabled());
        QCOMPARE(tab.send_btn->text(), t(QStringLiteral("contact_sending")));

        QTRY_VERIFY_WITH_TIMEOUT(idle(tab), 10000);
        QCOMPARE(tab.send_btn->text(), t(QStringLiteral("contact_send_btn")));
        QCOMPARE(tab.feedback_label->text(), t(QStringLiteral("contact_success")));
        QCOMPARE(feedback_colour(tab), QStringLiteral("success"));
        QVERIFY(tab.name_input->text().isEmpty());
        QVERIFY(tab.email_input->text().isEmpty());
        QVERIFY(tab.message_input->toPlainText().isEmpty());

        // Exactly one message, its three texts trimmed, inner line breaks kept.
        const QList<testnet::Request> sent = contact_requests();
        QCOMPARE(sent.size(), before + 1);
        const QJsonObject body = QJsonDocument::fromJson(sent.last().body).object();
        QCOMPARE(body.value(QLatin1String("name")).toString(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(body.value(QLatin1String("email")).toString(), QStringLiteral("ada@example.org"));
        QCOMPARE(body.value(QLatin1String("message")).toString(), QStringLiteral("First line\nsecond line"));
        QTRY_COMPARE(OneShotWorker::alive(), 0);
    }

    void refused_keeps_inputs_and_shows_fixed_text_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("invalid_email, English interface")
            << "en" << 400 << QByteArray("{\"ok\":false,\"error\":\"invalid_email\"}")
            << telemetry::contact_error_invalid_email();
        QTest::newRow("too_long, Arabic interface")
            << "ar" << 200 << QByteArray("{\"ok\":false,\"error\":\"too_long\"}")
            << telemetry::contact_error_too_long();
        QTest::newRow("unknown code") << "de" << 200 << QByteArray("{\"ok\":false,\"error\":\"rate_limited\"}")
                                      << telemetry::contact_error_generic();
    }
    void refused_keeps_inputs_and_shows_fixed_text()
    {
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        service->server().answer("POST", testapp::LoopbackService::CONTACT_PATH, testnet::Answer::json(status, body));

        ContactTab tab(lang, service->context());
        fill(tab, QStringLiteral("Ada"), QStringLiteral("not-an-address"), QStringLiteral("Hello"));
        QTest::mouseClick(tab.send_btn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.feedback_label->isHidden(), 10000);

        // The fixed Turkish text, whatever the interface language.
        QCOMPARE(ui_text::plain(tab.feedback_label->text()), shown);
        QCOMPARE(feedback_colour(tab), QStringLiteral("failure"));
        QVERIFY(idle(tab));
        QCOMPARE(tab.send_btn->text(), ui_text::Texts(lang)(QStringLiteral("contact_send_btn")));
        QCOMPARE(tab.name_input->text(), QStringLiteral("Ada"));
        QCOMPARE(tab.email_input->text(), QStringLiteral("not-an-address"));
        QCOMPARE(tab.message_input->toPlainText(), QStringLiteral("Hello"));
        QTRY_COMPARE(OneShotWorker::alive(), 0);
    }

    void no_connection_shows_its_text_and_the_button_works_again()
    {
        auto context = std::make_shared<AppContext>();
        const QString dead = QStringLiteral("https://127.0.0.1:%1").arg(testnet::closed_port());
        context->service = telemetry::Service::at(dead, dead + QLatin1Char('/'), {});

        ContactTab tab(QStringLiteral("en"), context);
        fill(tab, QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Hello"));
        QTest::mouseClick(tab.send_btn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(tab), 15000);
        QCOMPARE(tab.feedback_label->text(), telemetry::contact_error_no_connection());
        QCOMPARE(feedback_colour(tab), QStringLiteral("failure"));

        // A second press sends again and ends the same way.
        tab.feedback_label->clear();
        QTest::mouseClick(tab.send_btn, Qt::LeftButton);
        QVERIFY(!tab.send_btn->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(tab), 15000);
        QCOMPARE(tab.feedback_label->text(), telemetry::contact_error_no_connection());
        QCOMPARE(tab.message_input->toPlainText(), QStringLiteral("Hello"));
        QTRY_COMPARE(OneShotWorker::alive(), 0);
    }

    void message_on_its_way_is_delivered_after_the_page_is_gone()
    {
        auto answer = testnet::Answer::json(200, "{\"ok\":true}");
        answer.delay_ms = 300;
        service->server().answer("POST", testapp::LoopbackService::CONTACT_PATH, answer);
        const int before = contact_requests().size();

        auto *tab = new ContactTab(QStringLiteral("en"), service->context());
        fill(*tab, QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Sent, then closed"));
        QTest::mouseClick(tab->send_btn, Qt::LeftButton);
        delete tab; // as a language change does, while the worker runs

        QTRY_COMPARE_WITH_TIMEOUT(contact_requests().size(), before + 1, 10000);
        QCOMPARE(QJsonDocument::fromJson(contact_requests().last().body).object().value(QLatin1String("message")),
                 QJsonValue(QStringLiteral("Sent, then closed")));
        // The worker ends and releases itself; its result goes nowhere.
        QTRY_COMPARE_WITH_TIMEOUT(OneShotWorker::alive(), 0, 10000);
    }

    void cleanupTestCase() { QVERIFY(OneShotWorker::wait_for_running(20000)); }
};

TESSARO_GUI_TEST_MAIN(TestContactTab)
#include "tst_contact_tab.moc"
