#pragma once
// Cheques of the cash book and the payable forecasts: the cheque numbers of
// the bank accounts and of the company, the cheque printer's answers, and
// the text cheque sent to a printer port.
#include "finance/ChequeTexto.h"
#include "finance/URelCheque.h"
#include "platform/db/Database.h"
#include "platform/db/Sql.h"

#include <optional>

#include <QString>

namespace textprint { class MapaPortas; }
namespace cheque { class ImpressoraCheque; }

namespace finance {

// ---- Cheque numbers -----------------------------------------------------
// A dialog proposes the counter plus one when it opens and writes nothing;
// the counter moves only when the action is confirmed, inside its
// transaction, and only while it still holds the value proposed from. So a
// cancelled dialog leaves no gap and two workstations never print one number.
enum class ContadorCheque {
    Conta,     // `Operacoes.Cheque` of a bank account (0 or less: the account keeps no counter)
    Empresa,   // `Cad_Empresa.Cheque`, the company's pre-dated cheques
};

struct PropostaCheque {
    ContadorCheque contador = ContadorCheque::Conta;
    QString operacao;       // the account, for ContadorCheque::Conta
    qlonglong base = 0;     // the counter as read
    bool mantem = false;    // the account keeps a counter / the company row exists
    // The number proposed: the counter plus one, six digits.
    QString documento() const;
};

PropostaCheque ProporCheque(db::Database& banco, ContadorCheque contador, const QString& operacao = {});

// A cheque number as a counter takes it: a whole number of zero or more
// that fits the column; nullopt for any other text.
std::optional<qlonglong> NumeroChequeDigitado(const QString& documento);

enum class GravacaoCheque {
    Gravado,   // the counter took the number
    Mantido,   // nothing to write (no counter, or a number the counter does not take)
    Mudou,     // another workstation moved the counter since the proposal
};

// Writes the confirmed document into the counter, inside the caller's
// transaction when there is one. An account's counter advances only when the
// document is its proposal (counter + 1); the company counter takes any
// whole number typed. Other text stays the document and leaves the counter.
GravacaoCheque GravarNumeroCheque(db::Database& banco, const PropostaCheque& proposta, const QString& documento);

// Thrown inside an action's transaction when its cheque counter moved: the
// action rolls back and the dialog proposes `nova`.
class ChequeUsadoEmOutraEstacao : public db::Error {
public:
    ChequeUsadoEmOutraEstacao(const QString& documento, const PropostaCheque& nova);
    PropostaCheque nova;
};

// Writes the document into the counter as GravarNumeroCheque, throwing
// ChequeUsadoEmOutraEstacao when the counter moved.
void ConfirmarNumeroCheque(db::Database& banco, const PropostaCheque& proposta, const QString& documento);

// ---- Cheque printer -----------------------------------------------------
inline const QString BancoChequePadrao = QStringLiteral("341");

// What the user reads after a call of the cheque printer.
QString MensagemResultadoCheque(int resultado);

// One cheque on the cheque printer: opens `porta`, prints, always closes the
// port, and shows the message of the result. Returns the result (that of
// IniciaPorta when the port did not open).
int ImprimirNaImpressoraCheque(cheque::ImpressoraCheque& impressora, const QString& porta, const QString& bancoCheque,
                               Currency valor, const QString& nominal, const QString& cidade, const QDate& data);

// The bank a cheque printer fills in for an account: `Operacoes.BancoCheque`,
// "341" when empty.
QString BancoChequeDaConta(db::Database& banco, const QString& operacao);

// ---- Text cheques --------------------------------------------------------
// Sends a text cheque to the port (through the port map `portas`). False, with
// the message shown, when the words do not fit the form or the port fails.
bool EnviarChequeTexto(const QString& porta, const textprint::MapaPortas* portas, const DadosCheque& dados);

// The form of a text cheque of the cash book for `TipoCheque` and profile
// 67; nullopt when the type is the page layout, which only the forecasts print.
std::optional<FormaCheque> FormaChequeCaixa(int tipoCheque, bool perfil67);
inline const QString ChequePaginaSoPrevisoes =
    QStringLiteral("O cheque em formulário de página só é impresso pelas previsões. "
                   "Escolha o cheque em texto (tipo 1 ou 2) para imprimir pelo caixa.");

// ---- Amounts and copy lines ------------------------------------------------
// Minus the sum of `Valor` of the cash rows (their `Chave`): a debit prints
// as a positive amount.
Currency ValorChequeCaixa(db::Database& banco, const QList<qint64>& chaves);
// One copy line per cash row: history (25), document, amount "%n" (negated
// when `negar`), the account's description cut to `larguraConta`.
QList<LinhaCopiaCheque> LinhasCopiaCaixa(db::Database& banco, const QList<qint64>& chaves, bool negar, int larguraConta);
// One copy line per forecast (`Chave2`): history (25), document, amount
// "%n", the account's description (20).
QList<LinhaCopiaCheque> LinhasCopiaPrevisoes(db::Database& banco, const QList<qint64>& chaves2);

// The company's city (`Cad_Empresa.Cidade`).
QString CidadeEmpresa(db::Database& banco);
// An account's description (`Operacoes.Descricao`).
QString DescricaoOperacao(db::Database& banco, const QString& operacao);

}
