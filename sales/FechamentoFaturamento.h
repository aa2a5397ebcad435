#pragma once
// Revenue closing: the takings of a period (counter money and cheques,
// receivable titles, discounts, contracts, pending and billed values) broken
// down by payment method, seller and client; the 40-column slip; and the
// posting of the final date's counter takings into the cash book as rows of
// origin "FAT". The window "Faturamento" gathers the parameters and shows
// what these rules return.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class ImpressaoTexto;

namespace sales {

enum class TipoFaturamento { Completo, PDV, Vendas };
inline const QStringList TiposFaturamento = {QStringLiteral("Completo"), QStringLiteral("PDV"), QStringLiteral("Vendas")};

namespace msgfaturamento {
inline const QString Sucesso = QStringLiteral("Processo realizado com sucesso");
inline const QString NadaAIncluir = QStringLiteral("Não há faturamento para incluir no caixa");
inline const QString ExecutarAntes =
    QStringLiteral("Execute o faturamento do tipo \"Completo\" ou \"PDV\" com a data final %1 antes de incluí-lo no caixa.");
inline const QString Todos = QStringLiteral("Todos");
inline const QString JaIncluidoTodos = QStringLiteral(
    "O faturamento de todos os usuários de %1 já está no caixa. Para incluí-lo de novo, escolha \"Todos\".");
}

struct ParametrosFaturamento {
    QDate inicial, final;
    QString usuario;   // empty or "Todos": every user
    TipoFaturamento tipo = TipoFaturamento::Completo;
};

struct ValorFaturamento {
    QString codigo;      // payment method, seller or abbreviation
    QString descricao;   // description, name or client's name
    Currency valor;
};

struct ResultadoFaturamento {
    ParametrosFaturamento parametros;
    // counter takings (0 with "Vendas")
    Currency dinheiro, cartao, cheque, ccorrente, difCartao;
    Currency totalCAR, descontos;
    QList<ValorFaturamento> porFaturador, porSigla, porVendedor, porCliente;
    Currency faturado, naoFaturado, contratos, pendencias, suprimentos;

    bool ContaBalcao() const { return parametros.tipo != TipoFaturamento::Vendas; }
    // The boxes of the screen.
    Currency CaixaDinheiro() const { return dinheiro - suprimentos; }
    Currency TotalRecebido() const
    {
        return dinheiro + cheque + descontos + totalCAR + contratos + pendencias - naoFaturado;
    }
};

// Runs the eleven queries over the period with bound values.
ResultadoFaturamento ExecutarFaturamento(db::Database& banco, const ParametrosFaturamento& p);

// The users' names of the "Usuário" list (upper case, sorted).
QStringList UsuariosFaturamento(db::Database& banco);

// The 40-column slip.
void LayoutFaturamento40(ImpressaoTexto& t, const report::DadosEmpresa& empresa, const ResultadoFaturamento& r);

// Posting into the cash book. `ultimaExecucao` null: the window has not run.
// The final date's counter money and cheques (of the run's user when one is
// chosen) replace that date's "FAT" rows (of that user) in one transaction;
// with nothing to write those rows are still deleted; nothing is deleted
// when the run does not count counter takings for that final date. One user's rows carry the
// user's name in `Documento`; they are refused beside everybody's rows of
// the same day. Returns the message for the user.
QString IncluirFaturamentoNoCaixa(db::Database& banco, const ResultadoFaturamento* ultimaExecucao, const QDate& dataFinal,
                                  const QString& login);

// Rows of the supplies and withdrawals report of a period.
struct SuprimentoSangria {
    QDate data;
    QString tipo, usuario;
    Currency valor;
};
QList<SuprimentoSangria> LerSuprimentosSangrias(db::Database& banco, const QDate& inicial, const QDate& final);

}
