/*
 * Repeats, merges and revalues the titles of the Contratos table, and keeps their follow-up and
 * scheduling flags. Writes take one of two paths: TabelaContratos, which applies the table's field
 * rules on Post, for repetition and the flags; and direct SQL for unification and value changes,
 * where db::Expect first locks the titles as still open. Work that touches several rows runs in
 * one transaction. A title that has vanished raises db::Error from the two shared readers,
 * editarContratoOperacao and lerValorContrato.
 */
#include "receivables/OperacoesContratos.h"

#include "core/Direitos.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/Contratos.h"

#include <algorithm>

namespace receivables {

namespace {

// Binds the raw integer of the Currency in the backend's Money form; lerValorContrato does the
// reverse with fromDb and fromRaw.
QVariant dinheiroContrato(db::Backend b, Currency v) { return db::sql::toDb(b, db::FieldType::Money, qlonglong(v.raw())); }

QVariant dataOperacaoContrato(db::Backend b, const QDate& d) { return db::sql::toDb(b, db::FieldType::Date, d); }

// The title `chave2` in edit state in `t` (read again under its lock).
void editarContratoOperacao(TabelaContratos& t, qint64 chave2)
{
    // The filter is set before Open so that `t` holds this one title. On return the row is in edit
    // state, and the caller has to Post it.
    t.SetFilter({db::Condition{QStringLiteral("Chave2"), db::Op::Eq, chave2}});
    t.Open();
    if (t.IsEmpty()) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
    t.Edit();
}

// Sets one field of a title through its rule (audit row "Editando").
void definirCampoContrato(db::Database& banco, qint64 chave2, const QString& campo, const QVariant& valor)
{
    // Opens no transaction of its own; the follow-up functions that also read or write notes call
    // it inside theirs.
    TabelaContratos t(banco);
    editarContratoOperacao(t, chave2);
    t.FieldByName(campo).SetValue(valor);
    t.Post();
    t.Close();
}

struct ValorContratoLido {
    QString cliente;
    Currency valor;
};

ValorContratoLido lerValorContrato(db::Database& banco, qint64 chave2)
{
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Cliente, Valor FROM Contratos WHERE Chave2 = ?"), {chave2});
    const bool tem = q->next();
    // Checked before `tem`, so a failed fetch is reported as such and not as a title that no
    // longer exists.
    db::sql::checkFetch(*q);
    if (!tem) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
    ValorContratoLido r;
    r.cliente = q->value(0).toString();
    r.valor = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(1)).toLongLong());
    return r;
}

}

// ---------------------------------------------------------------- repetition

QList<QDate> VencimentosRepeticaoContrato(const QDate& primeiro, int n, int periodo)
{
    QList<QDate> r;
    if (!primeiro.isValid()) return r;
    const int dia = primeiro.day();
    for (int i = 1; i <= n; ++i) {
        // Each date is counted from the first month, not from the date before it, so a short month
        // does not pull the later ones back. From 31/01/2023 with n = 3 and periodo = 1 come
        // 28/02, 31/03 and 30/04. Starting at day 1 leaves the choice of day to the min below.
        const QDate mes = QDate(primeiro.year(), primeiro.month(), 1).addMonths(i * periodo);
        r << QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
    }
    return r;
}

QString DocumentoSerieContrato(int indice, int total)
{
    // Index 2 of 12 gives "02/12". Two digits are a minimum: 100 is written in full.
    return QStringLiteral("%1/%2").arg(indice, 2, 10, QLatin1Char('0')).arg(total, 2, 10, QLatin1Char('0'));
}

QList<qint64> RepetirContrato(db::Database& banco, qint64 chave2, int n, int periodo)
{
    // Zero is accepted: the title is then renumbered "01/01" and no copy is made.
    if (n < 0) throw db::Error(QStringLiteral("Valor incorreto"));
    // Only these fields reach the copies. Vencimento and Documento are set for each copy, and a
    // settlement date in Recebimento is not carried over. A field added here is copied with no
    // other change, since `valores` follows this order.
    static const QStringList copiados = {
        QStringLiteral("Servico"),    QStringLiteral("Emissao"),    QStringLiteral("Valor"),
        QStringLiteral("Cliente"),    QStringLiteral("Portador"),   QStringLiteral("PlanoContas"),
        QStringLiteral("Observacoes"), QStringLiteral("Vendedor01"), QStringLiteral("Vendedor02"),
        QStringLiteral("Vendedor03"), QStringLiteral("Vendedor04"), QStringLiteral("Vendedor05"),
        QStringLiteral("Vendedor06"), QStringLiteral("Vendedor07"), QStringLiteral("Vendedor08"),
        QStringLiteral("Vendedor09"), QStringLiteral("Vendedor10")};
    QList<qint64> novos;
    db::Transaction tr(banco);
    TabelaContratos t(banco);
    editarContratoOperacao(t, chave2);
    QList<QVariant> valores;
    // Taken while the original is the current row; after Append, FieldByName refers to the new
    // one.
    for (const QString& c : copiados) valores << t.FieldByName(c).Value();
    const QDate primeiro = t.FieldByName(QStringLiteral("Vencimento")).AsDate();
    // Tested before the first Post. Without copies no due date is needed, so n = 0 passes.
    if (n > 0 && !primeiro.isValid())
        throw db::Error(QStringLiteral("O título não tem vencimento: não é possível repeti-lo."));
    // The original becomes the first of the series: with n = 3 it is "01/04" and the copies run
    // from "02/04" to "04/04".
    t.FieldByName(QStringLiteral("Documento")).SetAsString(DocumentoSerieContrato(1, n + 1));
    t.Post();
    const QList<QDate> vencimentos = VencimentosRepeticaoContrato(primeiro, n, periodo);
    for (int i = 0; i < vencimentos.size(); ++i) {
        t.Append();
        for (int c = 0; c < copiados.size(); ++c) t.FieldByName(copiados[c]).SetValue(valores[c]);
        t.FieldByName(QStringLiteral("Vencimento")).SetAsDate(vencimentos[i]);
        t.FieldByName(QStringLiteral("Documento")).SetAsString(DocumentoSerieContrato(i + 2, n + 1));
        t.Post();
        // Chave2 is not assigned here, so it is read back once the row is posted.
        novos << t.FieldByName(QStringLiteral("Chave2")).AsInteger();
    }
    t.Close();
    // An exception before this point leaves the renumbered original and the copies uncommitted.
    tr.commit();
    return novos;
}

// ---------------------------------------------------------------- unification, addition, discount

int ContratosDeOutroCliente(db::Database& banco, const QList<qint64>& chaves2)
{
    if (chaves2.isEmpty()) return 0;
    // The first title sets the client to compare with: clients A, A, B, C give 2, the number of
    // titles that differ and not of clients.
    const QString primeiro = lerValorContrato(banco, chaves2.first()).cliente;
    int diferentes = 0;
    for (qint64 c : chaves2)
        if (lerValorContrato(banco, c).cliente != primeiro) ++diferentes;
    return diferentes;
}

qint64 UnificarContratos(db::Database& banco, qint64 chaveUnificacao, const QList<qint64>& chaves2,
                         const QDate& vencimento, const QDate& hoje)
{
    // The right, the number of titles, the date and the clients are all checked before the
    // transaction opens, so a refusal has written nothing.
    acoes::Exigir(AcaoGuardada::UnificarContratos);
    if (chaves2.size() < 2) throw db::Error(QStringLiteral("Marque ao menos dois títulos para unificar."));
    if (!vencimento.isValid()) throw db::Error(QStringLiteral("Vencimento do título inválido."));
    if (ContratosDeOutroCliente(banco, chaves2) > 0) throw db::Error(MensagemUnificarClientesDiferentes);
    const db::Backend b = banco.backend();
    qint64 novo = 0;
    db::inTransaction(banco, [&] {
        // The marked titles still open: one settled meanwhile at another
        // workstation would be charged twice.
        db::Expect(banco, QStringLiteral("Contratos")).keys(QStringLiteral("Chave2"), chaves2).isNull(QStringLiteral("Recebimento")).lock();
        Currency total;
        // Each title is added to the total and closed in the same pass. Setting Recebimento also
        // takes it out of the open titles, among which the new title's key is looked up at the
        // end. `Unificado` ties the closed titles to `chaveUnificacao`.
        for (qint64 c : chaves2) {
            const ValorContratoLido t = lerValorContrato(banco, c);
            total += t.valor;
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Contratos SET Origem = 'UA', Recebimento = ?, Unificado = ? WHERE Chave2 = ?"),
                          {dataOperacaoContrato(b, hoje), chaveUnificacao, c});
        }
        // The new title takes the last marked title's data.
        QVariantList ultimo;
        {
            db::sql::Statement u = db::sql::exec(
                banco,
                QStringLiteral("SELECT Chave, PlanoContas, Documento, Servico, Portador, Observacoes, Cliente "
                               "FROM Contratos WHERE Chave2 = ?"),
                {chaves2.last()});
            u->next();
            db::sql::checkFetch(*u);
            // The insert below picks these values by position, so the column order of this SELECT
            // and the indexes there must change together.
            for (int i = 0; i < 7; ++i) ultimo << u->value(i);
        }
        // Recebimento is not among the columns, so the new title stays open, as the search for its
        // key requires.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO Contratos (Chave, PlanoContas, Emissao, Vencimento, Documento, Servico, "
                                     "Valor, Portador, Observacoes, Cliente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {ultimo[0], ultimo[1], dataOperacaoContrato(b, hoje), dataOperacaoContrato(b, vencimento), ultimo[2],
                       ultimo[3], dinheiroContrato(b, total), ultimo[4], ultimo[5], ultimo[6]});
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT MAX(Chave2) FROM Contratos WHERE Cliente = ? AND Recebimento IS NULL"),
            {ultimo[6]});
        q->next();
        db::sql::checkFetch(*q);
        novo = q->value(0).toLongLong();
    });
    return novo;
}

Currency AjustarValorContrato(db::Database& banco, qint64 chave2, Currency valor, bool desconto,
                              const std::optional<Currency>& valorVisto)
{
    // The right is asked only for a reduction; an addition goes through without it.
    if (desconto && !acoes::Tem(AcaoGuardada::DiminuirContrato)) throw db::Error(MensagemDiminuirContrato);
    Currency novo;
    db::inTransaction(banco, [&] {
        // The title must still be open in every case; its value is compared only when the caller
        // passes the one it saw.
        db::Expect e(banco, QStringLiteral("Contratos"));
        e.equals(QStringLiteral("Chave2"), chave2).isNull(QStringLiteral("Recebimento"));
        if (valorVisto) e.equals(QStringLiteral("Valor"), QVariant::fromValue(*valorVisto));
        e.lock();
        const ValorContratoLido t = lerValorContrato(banco, chave2);
        // Worked out from the value read after the lock, not from `valorVisto`: 100.00 less 30.00
        // stores 70.00.
        novo = desconto ? t.valor - valor : t.valor + valor;
        // A remainder that rounds to zero at two decimals is stored as exact zero, so 0.004 does
        // not stay behind as an unseen balance.
        if (novo.rounded(2).isZero()) novo = Currency();
        db::sql::exec(banco, QStringLiteral("UPDATE Contratos SET Valor = ? WHERE Chave2 = ?"),
                      {dinheiroContrato(banco.backend(), novo), chave2});
    });
    return novo;
}

// ---------------------------------------------------------------- follow-up notes

void MarcarAcompanhamentoContrato(db::Database& banco, qint64 chave2)
{
    definirCampoContrato(banco, chave2, QStringLiteral("Acompanhamento"), QStringLiteral("T"));
}

bool AdicionarAcompanhamentoContrato(db::Database& banco, qint64 chave2, const QString& historico,
                                     const QString& responsavel, const QDateTime& momento)
{
    // A blank note ends here: no row is added and the flag is not touched.
    if (historico.trimmed().isEmpty()) return false;
    // Rebuilt from whole seconds: 10:15:42.870 is stored as 10:15:42.
    const QDateTime semMs(momento.date(), QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    db::inTransaction(banco, [&] {
        // The note and the title's flag are written together, so a failure in either one leaves
        // neither.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO AcompanhamentoContrato (Chave1, Data, Responsavel, Historico) "
                                     "VALUES (?, ?, ?, ?)"),
                      {chave2, db::sql::toDb(banco.backend(), db::FieldType::DateTime, semMs), responsavel.left(50),
                       historico.left(100)});
        MarcarAcompanhamentoContrato(banco, chave2);
    });
    return true;
}

bool ConferirAcompanhamentoContrato(db::Database& banco, qint64 chave2)
{
    bool limpar = false;
    db::inTransaction(banco, [&] {
        db::sql::Statement q =
            db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM AcompanhamentoContrato WHERE Chave1 = ?"), {chave2});
        q->next();
        db::sql::checkFetch(*q);
        // While one note remains the flag is left as it is, and the caller gets false.
        if (q->value(0).toLongLong() > 0) return;
        db::sql::Statement a =
            db::sql::exec(banco, QStringLiteral("SELECT Acompanhamento FROM Contratos WHERE Chave2 = ?"), {chave2});
        // Only a flag that is exactly "T" is cleared; otherwise the title is not posted, which
        // also spares an audit row.
        if (!a->next() || a->value(0).toString() != u"T") return;
        definirCampoContrato(banco, chave2, QStringLiteral("Acompanhamento"), QStringLiteral("F"));
        limpar = true;
    });
    return limpar;
}

// ---------------------------------------------------------------- scheduling

bool AlternarAgendamentoContrato(db::Database& banco, qint64 chave2)
{
    static const QString separador = QStringLiteral(" - ");
    // Limit, in characters, that the observation may reach when the release text is appended.
    constexpr int largura = 100;
    bool liberado = false;
    db::inTransaction(banco, [&] {
        TabelaContratos t(banco);
        editarContratoOperacao(t, chave2);
        const QString agendar = t.FieldByName(QStringLiteral("Agendar")).AsString();
        QString obs = t.FieldByName(QStringLiteral("Observacoes")).AsString();
        // An empty flag counts as "F", so the first toggle releases the title; any other value
        // switches it off.
        liberado = agendar.isEmpty() || agendar == u"F";
        if (liberado) {
            // Blank observations are replaced by the release text. Otherwise it is appended once,
            // and only if the result fits in `largura`; when it does not fit, the observation
            // stays as it was and Agendar still changes.
            if (obs.trimmed().isEmpty()) obs = TextoAgendamentoLiberado;
            else if (!obs.contains(TextoAgendamentoLiberado) &&
                     obs.size() + separador.size() + TextoAgendamentoLiberado.size() <= largura)
                obs += separador + TextoAgendamentoLiberado;
        } else {
            // Undoes just what the other branch writes: the text alone, or the separator and text
            // at the very end. If something was typed after it, the observation is kept whole.
            if (obs == TextoAgendamentoLiberado) obs.clear();
            else if (obs.endsWith(separador + TextoAgendamentoLiberado))
                obs.chop(separador.size() + TextoAgendamentoLiberado.size());
        }
        t.FieldByName(QStringLiteral("Agendar")).SetAsString(liberado ? QStringLiteral("T") : QStringLiteral("F"));
        // An observation left empty is stored as NULL, not as an empty text.
        t.FieldByName(QStringLiteral("Observacoes")).SetValue(obs.isEmpty() ? QVariant() : QVariant(obs));
        t.Post();
        t.Close();
    });
    return liberado;
}

}
