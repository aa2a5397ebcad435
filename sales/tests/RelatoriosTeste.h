#pragma once
// Test support of the sales reports: the database with the registers and
// the rows they read, written in the columns' own types, and a layout's PDF
// read back as text.
#include "BancoVendas.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace relatoriosteste {

// The text of a layout's PDF as pdftotext reads it (layout kept).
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

// With PRADOMERIS_CAPTURA set, a picture of a window or of a layout's first
// page saved there under `nome` (for a person to look at; never compared).
inline void Foto(QWidget& janela, const QString& nome)
{
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        janela.grab().save(QString::fromLocal8Bit(pasta) + u'/' + nome + QStringLiteral(".png"));
}
inline void Foto(report::Report& r, const QString& nome)
{
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        r.renderPage(0, 96).save(QString::fromLocal8Bit(pasta) + u'/' + nome + QStringLiteral(".png"));
}

// A stock row: its type, day, product, quantity (exits negative) and price;
// `extra` sets any other column.
struct LinhaEstoque {
    QString tipo;
    QDateTime data;
    QString produto = QStringLiteral("P1");
    double quantidade = -1;
    double preco = 0;
    bancoteste::Valores extra = {};
};

template <class B>
class Relatorios : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{QStringLiteral("RazaoSocial"), QStringLiteral("TRANSPORTES ANDORINHA")},
                                                     {QStringLiteral("UF"), QStringLiteral("MT")}});
    }
    void estoque(const LinhaEstoque& l)
    {
        bancoteste::Valores v = l.extra;
        v.insert(QStringLiteral("Tipo"), l.tipo);
        v.insert(QStringLiteral("Data"), l.data);
        v.insert(QStringLiteral("Produto"), l.produto);
        v.insert(QStringLiteral("Quantidade"), l.quantidade);
        v.insert(QStringLiteral("Preco"), l.preco);
        if (!v.contains(QStringLiteral("Cancelado"))) v.insert(QStringLiteral("Cancelado"), QStringLiteral("F"));
        this->inserir(QStringLiteral("Estoque"), v);
    }
    void cliente(const QString& codigo, const QString& nome, const QString& uf)
    {
        this->inserir(QStringLiteral("Cad_Clientes"), {{QStringLiteral("Cliente"), codigo}, {QStringLiteral("Nome"), nome},
                                                      {QStringLiteral("UF"), uf}, {QStringLiteral("CCorrente"), QStringLiteral("F")}});
    }
    void vendedor(const QString& codigo, const QString& nome)
    {
        this->inserir(QStringLiteral("Cad_Vendedor"), {{QStringLiteral("Vendedor"), codigo}, {QStringLiteral("Nome"), nome}});
    }
};

inline QDateTime Dia(int a, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(a, m, d), QTime(h, min)); }

}
