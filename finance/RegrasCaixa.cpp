/*
 * Posts, cancels, reverses and reconciles cash rows (`Caixa`), and builds the list's filter
 * conditions and the receipt text. A post first runs the rule that refuses the row or fills its
 * defaults, then insertRow or updateRow writes it with a security log entry in one transaction.
 * The operations that change stored rows lock them against the values shown, and db::Stale comes
 * out when those no longer hold. Cancelling and reconciling go through Edit and Post, so the rule
 * applies; withdrawing the account and undoing a reconciliation update the table directly.
 * `AlteracaoInterna` is the state they share: while set, the past-date check is lifted.
 */
#include "finance/RegrasCaixa.h"

#include "core/Direitos.h"
#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/ui/Mensagens.h"

namespace finance {

TabelaCaixa::TabelaCaixa(db::Database& banco) : db::Table(banco, QStringLiteral("Caixa"))
{
    BeforePost = [this](db::Dataset&) { regraAntesGravar(); };
}

// Gives the reason the current row may not be posted, or an empty text when it may; it shows
// nothing itself. An empty operation, an unknown code and an operation without description are all
// refused alike, ahead of the date check.
QString TabelaCaixa::Recusa()
{
    const QString operacao = FieldByName(QStringLiteral("Operacao")).AsString();
    QString descricao;
    if (!operacao.isEmpty()) {
        db::sql::Statement q = db::sql::exec(database(), QStringLiteral("SELECT Descricao FROM Operacoes WHERE Operacao = ?"),
                                             {operacao});
        if (q->next()) descricao = q->value(0).toString();
    }
    if (descricao.isEmpty()) return MensagemOperacaoIndeterminada;
    const db::Field& data = FieldByName(QStringLiteral("Data"));
    // A row dated yesterday needs the right, one dated today does not. A null date passes because
    // regraAntesGravar then fills in today.
    if (!AlteracaoInterna && !data.IsNull() && data.AsDate() < QDate::currentDate() && !acoes::Tem(AcaoGuardada::LancamentoCaixaAnterior))
        return MensagemLancamentoAnterior;
    return {};
}

void TabelaCaixa::regraAntesGravar()
{
    // Asked before any field is touched, so a refused row gains no defaults.
    const QString recusa = Recusa();
    if (!recusa.isEmpty()) {
        ui::ShowMessage(recusa);
        throw db::Abort{};
    }
    FieldByName(QStringLiteral("Auditoria")).SetAsString(UsuarioLogado());
    db::Field& origem = FieldByName(QStringLiteral("Origem"));
    // Filled on insert alone: an edited row keeps its origin even when empty, since
    // CancelamentoPermitido and RetiradaDespesaPermitida decide by it.
    if (state() == db::State::Insert && origem.AsString().isEmpty()) origem.SetAsString(OrigemCaixa);
    // A row without date would fall out of every period: it takes today, as
    // leaving the box empty does.
    for (const char* campo : {"Data", "Competencia"}) {
        db::Field& f = FieldByName(QLatin1String(campo));
        // Each date is filled on its own: a row dated 10 March without `Competencia` takes today
        // there, not 10 March.
        if (f.IsNull()) f.SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
    db::Field& debito = FieldByName(QStringLiteral("Debito"));
    if (debito.AsString().isEmpty()) debito.SetAsString(QStringLiteral("F"));
}

QVariant TabelaCaixa::valor(const db::Row& r, const char* campo) const
{
    return r.v.value(fieldIndex(QLatin1String(campo)));
}

// Writes no INSERT of its own: the row is unpacked into a LancamentoCaixa and core::LancarCaixa
// stores it and returns the key. The entry, its log and the read back share one transaction, so a
// failure in any of them leaves nothing stored.
void TabelaCaixa::insertRow(db::Row& r)
{
    const auto texto = [&](const char* c) { return valor(r, c).toString(); };
    const auto dia = [&](const char* c) { return valor(r, c).toDateTime().date(); };
    core::LancamentoCaixa l;
    l.data = dia("Data");
    l.competencia = dia("Competencia");
    l.documento = texto("Documento");
    l.historico = texto("Historico");
    l.historico2 = texto("Historico2");
    l.valor = Currency::fromRaw(valor(r, "Valor").toLongLong());
    l.operacao = texto("Operacao");
    l.ccorrente = texto("CCorrente");
    l.despesaEscolhida = texto("Despesa");
    l.grupoEscolhido = texto("Grupo");
    l.origem = texto("Origem");
    l.chave2 = texto("Chave2");
    if (const QVariant c3 = valor(r, "Chave3"); c3.isValid() && !c3.isNull()) l.chave3 = qint64(c3.toDouble());
    l.er = texto("ER");
    l.conciliacao = dia("Conciliacao");
    l.auditoria = texto("Auditoria");

    db::Transaction t(database());
    const qint64 chave = core::LancarCaixa(database(), l);
    core::RegistrarLogSeguranca(database(), QStringLiteral("Caixa"), l.documento, QString(""), QString(""));
    // The key goes into the row first, so that reread can find the stored one. If nothing is read
    // back, the typed row stays, with its key.
    r.v[fieldIndex(QStringLiteral("Chave"))] = chave;
    // The row as stored: the routine fixes the flag, the account and the cents.
    if (std::optional<db::Row> lida = reread(r)) r = std::move(*lida);
    t.commit();
}

void TabelaCaixa::updateRow(const db::Row& old, db::Row& r)
{
    // An edited row keeps the rules of every cash row: the amount in cents
    // and the flag that goes with its sign.
    const int iValor = fieldIndex(QStringLiteral("Valor"));
    // Rounded before the sign is tested: -12.344 becomes -12.34 with flag "T", while -0.004
    // becomes zero with flag "F". A null amount stays null and also takes "F".
    const Currency v = Currency::fromRaw(r.v[iValor].toLongLong()).rounded(2);
    if (!r.v[iValor].isNull()) r.v[iValor] = qlonglong(v.raw());
    r.v[fieldIndex(QStringLiteral("Debito"))] = v < Currency() ? QStringLiteral("T") : QStringLiteral("F");

    // ConciliarLancamentos and CancelarLancamento already hold a transaction when their Post
    // arrives here, so this one opens inside theirs.
    db::Transaction t(database());
    db::Table::updateRow(old, r);
    core::RegistrarLogSeguranca(database(), QStringLiteral("Caixa"), valor(r, "Documento").toString(), QString(""),
                                QString(""));
    t.commit();
}

// Rows of "PRE" and "DES" are refused whatever their history. "CAR" and "PDV" rows pass with
// either discount history, "CAP" rows with the interest one alone: the transfer history is
// accepted for "CAR" and refused for "CAP". Other origins pass. The texts must match exactly,
// accents included.
bool CancelamentoPermitido(const QString& origem, const QString& historico)
{
    const bool descontoTransferencia = historico == u"Desconto título - transferência";
    const bool descontoJuros = historico == u"Desconto título - juros";
    if ((origem == u"CAR" || origem == u"PDV") && !descontoTransferencia && !descontoJuros) return false;
    if (origem == u"CAP" && !descontoJuros) return false;
    if (origem == u"PRE" || origem == u"DES") return false;
    return true;
}

namespace {

// Runs an edit of the current row and posts it; the edit is dropped when
// refused or failed.
bool editarEGravarCaixa(TabelaCaixa& caixa, const std::function<void()>& alterar)
{
    caixa.Edit();
    try {
        alterar();
        if (caixa.Post()) return true;
    } catch (...) {
        // Cancelled before rethrowing, so the table has left the edit when a caller's handler
        // refreshes it.
        caixa.Cancel();
        throw;
    }
    caixa.Cancel();
    return false;
}

}

// The row is not deleted: it stays with its amount, marked in `Documento` and `Cancelado`. False
// means there was no row, the origin forbids it or the post was refused. The edit passes through
// regraAntesGravar, so a past row also needs the right to past entries.
bool CancelarLancamento(TabelaCaixa& caixa)
{
    if (caixa.IsEmpty()) return false;
    if (!CancelamentoPermitido(caixa.FieldByName(QStringLiteral("Origem")).AsString(),
                               caixa.FieldByName(QStringLiteral("Historico")).AsString())) {
        ui::ShowMessage(MensagemCancelarAutomatico);
        return false;
    }
    // The row as the grid shows it: another workstation may have cancelled it meanwhile.
    const qint64 chave = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    const QString cancelado = caixa.FieldByName(QStringLiteral("Cancelado")).AsString();
    // Opened before the lock, so the row stays locked from the comparison until the commit;
    // leaving without commit undoes the edit.
    db::Transaction t(caixa.database());
    try {
        db::Expect(caixa.database(), QStringLiteral("Caixa"))
            .equals(QStringLiteral("Chave"), chave)
            .equals(QStringLiteral("Cancelado"), cancelado)
            .lock();
    } catch (const db::Stale&) {
        caixa.Refresh();
        throw;
    }
    const bool ok = editarEGravarCaixa(caixa, [&] {
        caixa.FieldByName(QStringLiteral("Documento")).SetAsString(DocumentoCancelado);
        caixa.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("T"));
    });
    if (ok) t.commit();
    return ok;
}

// Both tests must pass. "DES" is not among these origins, so such a row can lose its account
// although CancelamentoPermitido refuses to cancel it.
bool RetiradaDespesaPermitida(const QString& origem, const QString& despesa)
{
    static const QStringList automaticas{QStringLiteral("CAR"), QStringLiteral("CAP"), QStringLiteral("PDV"),
                                         QStringLiteral("PRE")};
    return !automaticas.contains(origem) && despesa != core::DespesaAutomatica;
}

bool RetirarDespesa(TabelaCaixa& caixa)
{
    if (caixa.IsEmpty()) return false;
    if (!RetiradaDespesaPermitida(caixa.FieldByName(QStringLiteral("Origem")).AsString(),
                                  caixa.FieldByName(QStringLiteral("Despesa")).AsString())) {
        ui::ShowMessage(MensagemRetirarDespesa);
        return false;
    }
    const qint64 chave = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    const QVariant despesa = caixa.FieldByName(QStringLiteral("Despesa")).Value();
    try {
        db::inTransaction(caixa.database(), [&] {
            // The account the grid shows is still the row's.
            db::Expect(caixa.database(), QStringLiteral("Caixa"))
                .equals(QStringLiteral("Chave"), chave)
                .equals(QStringLiteral("Despesa"), despesa)
                .lock();
            // Skips Post, so neither the date rule nor the defaults run, and the open table learns
            // of the change from the Refresh below.
            db::sql::exec(caixa.database(), QStringLiteral("UPDATE Caixa SET Despesa = NULL WHERE Chave = ?"), {chave});
        });
    } catch (const db::Stale&) {
        caixa.Refresh();
        throw;
    }
    caixa.Refresh();
    return true;
}

// Leaves the new row in insert, unposted: the caller posts it. The values are read before Insert,
// which moves off the source row. A row of 100.00 with "F" gives -100.00 with "T"; an empty
// `planoContas` keeps the source's account. The reconciliation date is not copied.
void InserirContraPartida(TabelaCaixa& caixa, const QString& operacao, const QString& planoContas)
{
    QHash<QString, QVariant> atual;
    for (const char* c : {"Data", "Competencia", "Documento", "Historico", "CCorrente", "ER", "Despesa", "Debito", "Valor"})
        atual[QLatin1String(c)] = caixa.FieldByName(QLatin1String(c)).Value();
    const bool eraDebito = atual.value(QStringLiteral("Debito")).toString() == u"T";
    const Currency valor = Currency::fromRaw(atual.value(QStringLiteral("Valor")).toLongLong());
    caixa.Insert();
    for (const char* c : {"Data", "Competencia", "Documento", "Historico", "CCorrente", "ER"})
        caixa.FieldByName(QLatin1String(c)).SetValue(atual.value(QLatin1String(c)));
    // The flag first: the window's "C / D" rule then finds no amount to turn.
    caixa.FieldByName(QStringLiteral("Debito")).SetAsString(eraDebito ? QStringLiteral("F") : QStringLiteral("T"));
    caixa.FieldByName(QStringLiteral("Valor")).SetAsCurrency(-valor);
    caixa.FieldByName(QStringLiteral("Operacao")).SetAsString(operacao);
    caixa.FieldByName(QStringLiteral("Despesa"))
        .SetValue(planoContas.isEmpty() ? atual.value(QStringLiteral("Despesa")) : QVariant(planoContas));
}

bool ConciliarLancamentos(TabelaCaixa& caixa, const QList<qint64>& chaves, const std::optional<QDate>& data,
                          const std::optional<ConciliacaoMostrada>& atual)
{
    if (chaves.isEmpty()) return true;
    const qint64 voltar = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    bool ok = true;
    // Lets rows with past dates be reconciled without the right to past entries. It must be
    // cleared on both ways out, or later posts by the user would skip that check.
    caixa.AlteracaoInterna = true;
    try {
        db::Transaction t(caixa.database());
        // The rows are still there, and the one whose state decided between
        // marking and clearing still shows that state.
        db::Expect(caixa.database(), QStringLiteral("Caixa")).keys(QStringLiteral("Chave"), chaves).lock();
        if (atual)
            db::Expect(caixa.database(), QStringLiteral("Caixa"))
                .equals(QStringLiteral("Chave"), atual->chave)
                .equals(QStringLiteral("Conciliacao"), atual->conciliacao)
                .lock();
        for (qint64 chave : chaves) {
            // A key the open table does not show is passed over without making the whole operation
            // fail.
            if (!caixa.Locate(QStringLiteral("Chave"), chave)) continue;
            // Every row marked, not only the current one, is reconciled on or after its date.
            if (data && *data < caixa.FieldByName(QStringLiteral("Data")).AsDate()) {
                // A row of the 10th refuses the 9th and accepts the 10th. The break skips the
                // commit, so rows posted earlier in the loop are undone too.
                ui::MessageDlg(MensagemConciliarAnterior, ui::TipoMensagem::Informacao, {ui::Botao::OK},
                               TituloConciliarAnterior);
                ok = false;
                break;
            }
            ok = editarEGravarCaixa(caixa, [&] {
                db::Field& f = caixa.FieldByName(QStringLiteral("Conciliacao"));
                if (data) f.SetAsDateTime(QDateTime(*data, QTime(0, 0)));
                else f.Clear();
            });
            if (!ok) break;
        }
        if (ok) t.commit();
    } catch (...) {
        caixa.AlteracaoInterna = false;
        caixa.Refresh();
        throw;
    }
    caixa.AlteracaoInterna = false;
    // After a refusal the rows already posted were rolled back: show them as stored.
    if (!ok) caixa.Refresh();
    caixa.Locate(QStringLiteral("Chave"), voltar);
    return ok;
}

// An invalid `mostrada` checks just that the row exists; a valid one, even if null, must also
// match the stored date. It works on the database, not on a TabelaCaixa, so an open table has to
// be refreshed by the caller.
void DesfazerConciliacao(db::Database& banco, qint64 chave, const QVariant& mostrada)
{
    db::inTransaction(banco, [&] {
        db::Expect e(banco, QStringLiteral("Caixa"));
        e.equals(QStringLiteral("Chave"), chave);
        if (mostrada.isValid()) e.equals(QStringLiteral("Conciliacao"), mostrada);
        e.lock();
        db::sql::exec(banco, QStringLiteral("UPDATE Caixa SET Conciliacao = NULL WHERE Chave = ?"), {chave});
    });
}

QList<db::Condition> CondicoesFiltro(const FiltrosCaixa& f)
{
    QList<db::Condition> c;
    if (f.porOperacao) c << db::Condition{QStringLiteral("Operacao"), db::Op::Eq, f.operacao};
    if (f.porPeriodo) {
        c << db::Condition{QStringLiteral("Data"), db::Op::Ge, QDateTime(f.inicio, QTime(0, 0))};
        // The end is exclusive at the next midnight: a period ending on 31 March stops before 1
        // April 00:00, keeping rows that carry a time. With no filter chosen the list stays empty.
        c << db::Condition{QStringLiteral("Data"), db::Op::Lt, QDateTime(f.fim.addDays(1), QTime(0, 0))};
    }
    if (f.naoConciliados) c << db::Condition{QStringLiteral("Conciliacao"), db::Op::IsNull, {}};
    return c;
}

TextoRecibo MontarRecibo(Currency valor, const QString& nomeCCorrente, const QString& historico, const QDate& data,
                         const QString& razaoSocial)
{
    const QString conta = nomeCCorrente.isEmpty() ? historico : nomeCCorrente;
    TextoRecibo r;
    // The sign decides the parties: with 150.00 the account's name pays and the company signs;
    // with -150.00 the company pays and the account's name signs. The text shows the amount
    // without its minus.
    r.pagador = valor >= Currency() ? conta : razaoSocial;
    r.assinante = valor > Currency() ? razaoSocial : conta;
    const Currency absoluto = valor < Currency() ? -valor : valor;
    r.texto = QStringLiteral("Recebi(emos) de ") + r.pagador + QStringLiteral(" a quantia de ")
              + report::formatarValor(QVariant::fromValue(absoluto), QStringLiteral("#,##0.00"))
              + QStringLiteral(" referente a ") + historico + QStringLiteral(" com vencimento em ")
              + data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" por este recibo dou(amos) quitação.");
    return r;
}

}
