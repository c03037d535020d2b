// The installer launcher where there is no signature verification: whatever the file, the
// answer is "unavailable" and nothing is started.

#include "app/platform/installer_launch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestInstallerUnavailable : public QObject {
    Q_OBJECT
private slots:
    void nothing_is_verified_or_started()
    {
        QVERIFY(!installer_launch::VERIFICATION_AVAILABLE);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An executable script that would leave a mark if it were ever run.
        const QString script = dir.filePath("installer.exe");
        const QString mark = dir.filePath("ran");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));

        const auto result = installer_launch::verify_and_launch(script.toStdString(), "Microsoft Corporation");
        QCOMPARE(int(result.outcome), int(installer_launch::Outcome::unavailable));
        QVERIFY(!result.started());
        QVERIFY(!result.detail.empty());

        installer_launch::HeldFile held(script.toStdString());
        QVERIFY(!held.is_open());
        QVERIFY(!held.verify("Microsoft Corporation").started());
        QVERIFY(!held.start().started());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(mark));
    }
};

QTEST_GUILESS_MAIN(TestInstallerUnavailable)
#include "tst_installer_unavailable.moc"
