#pragma once
// The small commands of the receivables list that change a field group of
// titles without settling them: the bearer, the receipt type, the bank
// collection stamp, the undo of a pending-order title, the bordereau mark,
// the cheque data, the guarantee mark and the due date; and the sums the
// list shows of a selection and prints on a receipt. Each change is one
// transaction: all the titles or none.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "receivables/TitulosReceber.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace receivables {

// Each change below acts on the titles as the list showed them: `vistos`
// (LerValoresVistos of the column it writes, when the clerk started it)
// must still hold, or another workstation changed a title meanwhile and
// db::Stale is thrown with nothing written. Without `vistos` nothing is
// compared.

// The bearer of the open titles `chaves` becomes `operacao`; the bank's
// number goes (the new bearer numbers the title anew) and, when
// `planoContas` is not empty, the account changes too. A title settled,
// sold or cancelled meanwhile: db::Stale.
void AlterarPortador(db::Database& banco, const QList<qint64>& chaves, const QString& operacao,
                     const QString& planoContas, const std::optional<ValoresVistos>& vistos = {});
// The receipt type (`Cad_Faturadores.Faturador`) of `chaves`.
void AlterarTipoRecebimento(db::Database& banco, const QList<qint64>& chaves, const QString& tipo,
                            const std::optional<ValoresVistos>& vistos = {});
// Takes `chaves` out of bank collection (`Cobranca` empty).
void CancelarCobranca(db::Database& banco, const QList<qint64>& chaves, const std::optional<ValoresVistos>& vistos = {});

inline const QString MensagemNaoPendencia = QStringLiteral("Este título não é uma pendência.");
inline const QString PerguntaEstornarPendencia = QStringLiteral("Deseja estornar este título para pendências ?");
// True when the title came from a pending-order closing (origin "E").
bool EhPendencia(db::Database& banco, qint64 chave2);
// The closing of the title `chave2` undone: the billed "Saída" stock rows of
// its document (`CCadastro` holding the document key as a number) become
// pending again and every title of origin "E" of that document goes.
// A title that is no longer there as a pending title (undone at another
// workstation) throws db::Stale; nothing is written then. Throws db::Error.
void DesfazerPendencia(db::Database& banco, qint64 chave2);

// Toggles the bordereau mark of the title `chave2` and returns it ("T" or
// "F"); a title already gone returns an empty text.
QString AlternarMarca(db::Database& banco, qint64 chave2);

// Sum of `Valor` of `chaves`.
Currency SomaTitulos(db::Database& banco, const QList<qint64>& chaves);
inline const QString PrefixoSomatorio = QStringLiteral("O total dos títulos selecionados é: ");

// What a receipt of several titles covers: their sum and their documents
// joined by ", " in the order given.
struct ResumoRecibo {
    Currency soma;
    QString documentos;
};
ResumoRecibo ResumirRecibo(db::Database& banco, const QList<qint64>& chaves);

// The cheque that pays the title: bank, branch, number and payee as typed.
struct DadosCheque {
    QString banco, agencia, cheque, nominal;
};
// Widths the cheque dialog lets the user type.
inline constexpr int LarguraBancoCheque = 10, LarguraAgenciaCheque = 10, LarguraNumeroCheque = 15,
                     LarguraNominalCheque = 25;
// Records the cheque on the title and hands it to the cash drawer "01",
// stamping `Cobranca` with `hoje`; `responsavel` is the user's name.
void DefinirCheque(db::Database& banco, qint64 chave2, const DadosCheque& c, const QString& responsavel,
                   const QDate& hoje);
// The title is held by a guarantee cheque (origin "GA").
void MarcarChequeGarantia(db::Database& banco, qint64 chave2);
// The date the prorogation dialog starts with and gives back when it is
// closed without "Executar".
inline const QDate DataNaoInformada(1900, 1, 1);
// Moves the due date of the title, earlier or later.
void ProrrogarTitulo(db::Database& banco, qint64 chave2, const QDate& vencimento);

}
