/*
 * Keeps cheque numbers in step between workstations and sends cheques to either a cheque printer
 * or a text port. ProporCheque reads a counter without changing it, and the resulting
 * PropostaCheque must be kept until the user confirms, because GravarNumeroCheque compares its
 * `base` with the counter then stored. ConfirmarNumeroCheque turns a lost race into an exception
 * carrying a fresh proposal. The remaining functions gather what a cheque or its copy shows:
 * amount, city, bank and description lines.
 */
#include "finance/Cheques.h"

#include "core/ImpressaoTexto.h"
#include "core/Rotinas.h"
#include "platform/cheque/ImpressoraCheque.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

#include <limits>

namespace finance {

namespace {

// Returns the first column of the first row. `achou` separates a missing row from a row holding
// NULL, since both come back as a null value.
QVariant lerCelulaCheque(db::Database& banco, const QString& sql, const QVariantList& valores, bool* achou)
{
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    *achou = q->next();
    // A false `next()` can mean either no row or a failed fetch, so the fetch is checked before
    // the answer is used.
    db::sql::checkFetch(*q);
    return *achou ? q->value(0) : QVariant();
}

// Reads the counter through its text, so a numeric or a text column will do. NULL, blank and
// non-numeric content count as 0.
qlonglong contadorLido(const QVariant& v)
{
    bool ok = true;
    const qlonglong n = v.isNull() ? 0 : v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

}

QString PropostaCheque::documento() const { return ZerosEsquerdaCurto(base + 1, 6); }

PropostaCheque ProporCheque(db::Database& banco, ContadorCheque contador, const QString& operacao)
{
    PropostaCheque p;
    p.contador = contador;
    p.operacao = operacao;
    bool achou = false;
    if (contador == ContadorCheque::Conta) {
        const QVariant v = lerCelulaCheque(banco, QStringLiteral("SELECT Cheque FROM Operacoes WHERE Operacao = ?"),
                                           {operacao}, &achou);
        p.base = contadorLido(v);
        // An account whose counter is NULL, zero, negative or unreadable, or whose row is missing,
        // keeps no counter, and GravarNumeroCheque will then write nothing.
        p.mantem = achou && p.base > 0;
    } else {
        const QVariant v = lerCelulaCheque(banco, QStringLiteral("SELECT Cheque FROM Cad_Empresa"), {}, &achou);
        p.base = contadorLido(v);
        // The company needs only its row: a NULL counter is read as 0 and the first proposal is 1.
        p.mantem = achou;
    }
    return p;
}

std::optional<qlonglong> NumeroChequeDigitado(const QString& documento)
{
    const QString t = documento.trimmed();
    // Ten characters are enough for the largest value accepted, 2147483647, and too few to
    // overflow the 64-bit conversion below. Leading zeros count towards the ten: "000042" passes
    // and gives 42.
    if (t.isEmpty() || t.size() > 10) return std::nullopt;
    // `isDigit` also accepts digits of other scripts, hence the ASCII test. A sign is no digit, so
    // "-1" is refused.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    const qlonglong n = t.toLongLong();
    if (n > std::numeric_limits<qint32>::max()) return std::nullopt;
    return n;
}

// Compares and writes in one UPDATE. With a counter at 41, two stations both propose 42; the first
// moves 41 to 42, the second finds no row still holding 41 and gets Mudou. Testing with a separate
// SELECT would let both pass.
GravacaoCheque GravarNumeroCheque(db::Database& banco, const PropostaCheque& proposta, const QString& documento)
{
    if (!proposta.mantem) return GravacaoCheque::Mantido;
    const std::optional<qlonglong> numero = NumeroChequeDigitado(documento);
    if (!numero) return GravacaoCheque::Mantido;
    GravacaoCheque r = GravacaoCheque::Mantido;
    db::inTransaction(banco, [&] {
        if (proposta.contador == ContadorCheque::Conta) {
            // Leaves only the lambda, with `r` still Mantido: an account's counter does not follow
            // a number typed by hand.
            if (*numero != proposta.base + 1) return;
            db::sql::Statement up = db::sql::exec(
                banco, QStringLiteral("UPDATE Operacoes SET Cheque = ? WHERE Operacao = ? AND Cheque = ?"),
                {*numero, proposta.operacao, proposta.base});
            r = up->numRowsAffected() > 0 ? GravacaoCheque::Gravado : GravacaoCheque::Mudou;
        } else {
            // COALESCE pairs with contadorLido, which reads NULL as 0; a plain comparison would
            // never match a NULL counter. The statement has no key, so it counts on Cad_Empresa
            // having a single row.
            db::sql::Statement up = db::sql::exec(
                banco, QStringLiteral("UPDATE Cad_Empresa SET Cheque = ? WHERE COALESCE(Cheque, 0) = ?"),
                {*numero, proposta.base});
            r = up->numRowsAffected() > 0 ? GravacaoCheque::Gravado : GravacaoCheque::Mudou;
        }
    });
    return r;
}

ChequeUsadoEmOutraEstacao::ChequeUsadoEmOutraEstacao(const QString& documento, const PropostaCheque& n)
    : db::Error(QStringLiteral("O número de cheque foi usado em outra estação enquanto o cheque %1 era preparado. "
                               "O próximo número é %2: confira e confirme de novo.")
                    .arg(documento, n.documento())),
      nova(n)
{
}

// Mantido passes silently, as the document is then simply not a counter number. The new proposal
// is read from the counter at the moment of the conflict, so the exception can be shown without
// another query.
void ConfirmarNumeroCheque(db::Database& banco, const PropostaCheque& proposta, const QString& documento)
{
    if (GravarNumeroCheque(banco, proposta, documento) == GravacaoCheque::Mudou)
        throw ChequeUsadoEmOutraEstacao(documento, ProporCheque(banco, proposta.contador, proposta.operacao));
}

QString MensagemResultadoCheque(int resultado)
{
    switch (resultado) {
    case cheque::Sucesso: return QStringLiteral("Os dados foram enviados com sucesso.");
    case cheque::ErroComunicacao: return QStringLiteral("Erro de Comunicação com a Impressora. Verifique.");
    case cheque::ParametroInvalido: return QStringLiteral("Parâmetro Inválido. Verifique.");
    case cheque::BancoNaoEncontrado: return QStringLiteral("Banco não encontrado no arquivo de bancos. Verifique.");
    default: return QStringLiteral("Erro na impressora de cheques, código ") + QString::number(resultado);
    }
}

int ImprimirNaImpressoraCheque(cheque::ImpressoraCheque& impressora, const QString& porta, const QString& bancoCheque,
                               Currency valor, const QString& nominal, const QString& cidade, const QDate& data)
{
    int r = impressora.IniciaPorta(porta);
    if (r == cheque::Sucesso) {
        // The sign is dropped for printing: -150 goes out as 150.
        const Currency absoluto = valor < Currency() ? -valor : valor;
        r = impressora.ImprimeCheque(bancoCheque, formato::FormatFloat(QStringLiteral("#,##0.00"), absoluto), nominal,
                                     cidade, formato::FormatDateTime(QStringLiteral("ddmmyyyy"), data), QString());
    }
    // Runs also when IniciaPorta failed, and before the message is shown. `r` keeps the earlier
    // result, so closing does not hide an error.
    impressora.FechaPorta();
    ui::MessageDlg(MensagemResultadoCheque(r), r == cheque::Sucesso ? ui::TipoMensagem::Informacao : ui::TipoMensagem::Aviso,
                   {ui::Botao::OK});
    return r;
}

QString BancoChequeDaConta(db::Database& banco, const QString& operacao)
{
    bool achou = false;
    const QString b = lerCelulaCheque(banco, QStringLiteral("SELECT BancoCheque FROM Operacoes WHERE Operacao = ?"),
                                      {operacao}, &achou)
                          .toString()
                          .trimmed();
    // A missing account, a NULL bank and a blank one all end in the default bank.
    return b.isEmpty() ? BancoChequePadrao : b;
}

bool EnviarChequeTexto(const QString& porta, const textprint::MapaPortas* portas, const DadosCheque& dados)
{
    // The bytes are complete before the port is involved, so words that do not fit leave the
    // printer untouched. They go out through `Codigo` because they are already encoded and hold
    // printer codes.
    const std::optional<QByteArray> bytes = ChequeTexto(dados);
    if (!bytes) {
        ui::MessageDlg(ExtensoNaoCabe, ui::TipoMensagem::Aviso, {ui::Botao::OK});
        return false;
    }
    return ImprimirTextoWindows1252(porta, portas, [&](ImpressaoTexto& t) { t.Codigo(*bytes); });
}

std::optional<FormaCheque> FormaChequeCaixa(int tipoCheque, bool perfil67)
{
    // Profile 67 wins over whatever `tipoCheque` says.
    if (perfil67) return FormaCheque::Perfil67;
    if (tipoCheque == 1) return FormaCheque::Caixa1;
    if (tipoCheque == 2) return FormaCheque::Caixa2;
    return std::nullopt;
}

Currency ValorChequeCaixa(db::Database& banco, const QList<qint64>& chaves)
{
    Currency soma;
    for (qint64 c : chaves) {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Valor FROM Caixa WHERE Chave = ?"), {c});
        // Sums the scaled integers of Currency, so no cents are lost to floating point. A key
        // without a row adds nothing, and a key listed twice counts twice. Rows of -100 and 30
        // give -70, returned as 70.
        if (q->next()) soma += Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        db::sql::checkFetch(*q);
    }
    return -soma;
}

namespace {
// Both callers must select history, document, amount and description in this order, as the columns
// are read by position. Lines follow the order of `chaves`, and a key without a row gives no line.
QList<LinhaCopiaCheque> linhasCopia(db::Database& banco, const QString& sql, const QList<qint64>& chaves, bool negar,
                                    int larguraConta)
{
    QList<LinhaCopiaCheque> r;
    for (qint64 c : chaves) {
        db::sql::Statement q = db::sql::exec(banco, sql, {c});
        if (q->next()) {
            Currency v = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(2)).toLongLong());
            if (negar) v = -v;
            r << LinhaCopiaCheque{q->value(0).toString().left(25), q->value(1).toString(),
                                  formato::Format(QStringLiteral("%n"), {QVariant::fromValue(v)}),
                                  q->value(3).toString().left(larguraConta)};
        }
        db::sql::checkFetch(*q);
    }
    return r;
}
}

QList<LinhaCopiaCheque> LinhasCopiaCaixa(db::Database& banco, const QList<qint64>& chaves, bool negar, int larguraConta)
{
    // The LEFT JOIN keeps rows whose `Despesa` has no match; their description comes out empty.
    return linhasCopia(banco,
                       QStringLiteral("SELECT c.Historico, c.Documento, c.Valor, d.Descricao FROM Caixa c "
                                      "LEFT JOIN Despesas d ON d.Despesa = c.Despesa WHERE c.Chave = ?"),
                       chaves, negar, larguraConta);
}

QList<LinhaCopiaCheque> LinhasCopiaPrevisoes(db::Database& banco, const QList<qint64>& chaves2)
{
    // Amounts keep their stored sign here, unlike the cash rows, where the caller chooses.
    return linhasCopia(banco,
                       QStringLiteral("SELECT o.Historico, o.Documento, o.Valor, d.Descricao FROM Orcamento o "
                                      "LEFT JOIN Despesas d ON d.Despesa = o.Despesa WHERE o.Chave2 = ?"),
                       chaves2, false, 20);
}

QString CidadeEmpresa(db::Database& banco)
{
    bool achou = false;
    // `achou` is ignored: a missing row and a NULL city both give an empty string.
    return lerCelulaCheque(banco, QStringLiteral("SELECT Cidade FROM Cad_Empresa"), {}, &achou).toString();
}

QString DescricaoOperacao(db::Database& banco, const QString& operacao)
{
    bool achou = false;
    return lerCelulaCheque(banco, QStringLiteral("SELECT Descricao FROM Operacoes WHERE Operacao = ?"), {operacao}, &achou)
        .toString();
}

}
