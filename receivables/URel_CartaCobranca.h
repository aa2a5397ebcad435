#pragma once
// The collection letter: the company's heading (its logo when the
// installation has one), the client of the current title, one line per
// title with the fine, the interest of the days late and the amount to pay,
// the total and the protest notice of the bearer. It changes nothing in the
// database.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "receivables/TitulosReceber.h"

#include <QDate>
#include <QDateTime>
#include <functional>
#include <QList>

namespace receivables {

inline const QString MensagemCartaClientesDiferentes =
    QStringLiteral("Somente é possível imprimir a carta de cobrança\npara títulos de um mesmo cliente.");

// One line of the letter: the fine is charged only on a title that is late
// (a title not yet due shows 0 days and no fine); interest is the monthly
// rate over 30 days for each day late.
struct ContaCartaCobranca {
    int dias = 0;
    Currency multa, juros, aPagar;
};
ContaCartaCobranca CalcularLinhaCarta(Currency valor, const QDate& vencimento, const QDate& hoje, double percentualMulta,
                                      double taxaMensal);

struct LinhaCartaCobranca {
    QDate vencimento;
    QString documento;
    Currency valor;
};

// What the letter prints, read from the titles, the client, the company and
// the bearer.
struct DadosCartaCobranca {
    bool clientesDiferentes = false;    // the letter stops with its message
    QString cliente;                    // code of the current title's client
    Titulo::Cliente dadosCliente;       // its register and billing address
    QList<LinhaCartaCobranca> linhas;
    double percentualMulta = 0;         // `Cad_Empresa.PercentualMulta`
    double taxaMensal = 0;              // the client's `Taxa`
    int diasProtesto = 0;               // the bearer's `Operacoes.DiasProtesto`
    QString razaoSocial, endereco, bairro, cidade, uf, cgc, inscricao, email, fone;
};

// `selecao`: the grid's selection in list order (two or more titles, all of
// the first one's client, print one line each); with fewer, the current
// title `atual` alone. The client and the bearer are the current title's.
// Throws db::Error.
DadosCartaCobranca LerCartaCobranca(db::Database& banco, const QList<qint64>& selecao, qint64 atual);

}

class TFRel_CartaCobranca : public report::Report {
public:
    // `logo`: the picture file of [Vendas] LogoComprovante ("Vazio" or empty:
    // the company name instead); `agora`: the moment of printing.
    TFRel_CartaCobranca(const receivables::DadosCartaCobranca& dados, const QString& logo,
                        const QDateTime& agora = QDateTime::currentDateTime());

    // Created empty for each letter: `Vencimento`, `Documento`, `Valor`.
    report::MemoryDataSource CDSCartaCobranca;
    Currency Total() const { return m_total; }

private:
    receivables::DadosCartaCobranca m_dados;
    QDate m_hoje;
    Currency m_total;
};
