#pragma once
// A system locale made for a test in a folder of its own, for a program that
// takes its locale from the environment (LOCPATH and LC_ALL), or for this
// process through setlocale(). The machine needs only the locale sources
// (Debian's package locales), not the locale generated system-wide.
//
//   quelvo::test::LocaleHecho ps(QStringLiteral("ps_AF"));
//   ASSERT_TRUE(ps.ok()) << ps.error().toStdString();
//   env.insert("LOCPATH", ps.carpeta()); env.insert("LC_ALL", ps.nombre());
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quelvo::test {

class LocaleHecho {
public:
    // `fuente` as /usr/share/i18n/locales names it ("ps_AF"), in UTF-8.
    explicit LocaleHecho(const QString& fuente) : nombre_(fuente + QStringLiteral(".UTF-8"))
    {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -c: the locale is made even where its sources draw a warning.
        p.start(QStringLiteral("localedef"), {QStringLiteral("-c"), QStringLiteral("-i"), fuente,
                                              QStringLiteral("-f"), QStringLiteral("UTF-8"), dir_.filePath(nombre_)});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
            error_ = QStringLiteral("localedef %1 failed: %2 %3")
                         .arg(fuente, p.errorString(), QString::fromLocal8Bit(p.readAll()));
            return;
        }
        ok_ = true;
    }

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    // For LOCPATH.
    QString carpeta() const { return dir_.path(); }
    // For LC_ALL or setlocale().
    QString nombre() const { return nombre_; }

private:
    QTemporaryDir dir_;
    QString nombre_;
    bool ok_ = false;
    QString error_;
};

}  // namespace quelvo::test
