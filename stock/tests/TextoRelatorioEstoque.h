#pragma once
// A layout's PDF read back as text (pdftotext, layout kept) and, with
// PRADOMERIS_CAPTURA set, a picture of its first page or of a window for a
// person to look at (never compared).
#include "platform/report/Report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace estoqueteste {

inline QString TextoPdf(report::Report& r)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.pdf"));
    QString erro;
    if (!r.exportPdf(arquivo, &erro)) return QStringLiteral("ERRO: ") + erro;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline void Foto(report::Report& r, const QString& nome)
{
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        r.renderPage(0, 96).save(QString::fromLocal8Bit(pasta) + u'/' + nome + QStringLiteral(".png"));
}
inline void Foto(QWidget& janela, const QString& nome)
{
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        janela.grab().save(QString::fromLocal8Bit(pasta) + u'/' + nome + QStringLiteral(".png"));
}

// The printed line (texts joined by ";") that starts with `inicio`.
inline QStringList LinhaQueComeca(const QStringList& linhas, const QString& inicio)
{
    for (const QString& l : linhas)
        if (l.startsWith(inicio)) return l.split(u';');
    return {};
}

}
