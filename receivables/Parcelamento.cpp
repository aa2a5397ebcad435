/*
 * Splits an open receivable into instalments, merges open receivables of one client into one, and
 * reverses either step. Rows that belong together share a number in `CAReceber.Unificado`, while
 * `Origem` tells a settled source from the titles that replaced it. Both writers lock the sources,
 * refuse a title the bank holds, read the values and then write the two sides in one transaction.
 * The undo functions find the rows again by that number and origin, reopen the sources and delete
 * the replacements. The arithmetic helpers work on values alone, without the database.
 */
#include "receivables/Parcelamento.h"

#include "core/Titulos.h"
#include "core/USenha.h"
#include "platform/base/Exact.h"
#include "platform/db/Expect.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/Arredondamentos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TitulosReceber.h"

namespace receivables {

namespace {

// Sums of a plan that differ from the title by a cent's fraction or less
// (0.009) count as equal.
constexpr qint64 kToleranciaParcelamento = 90;

QString usuarioParcelamento() { return UsuarioLogado().left(50); }

// Rows of a group with origin `origem` that were settled or sold.
bool grupoTemBaixados(db::Database& banco, qint64 grupo, const QString& origem)
{
    // One settled or sold row is enough to block an undo of the whole group; with no match the
    // count is 0 and the undo goes on.
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Unificado = ? AND Origem = ? "
                       "AND (Recebimento IS NOT NULL OR DataVendaCredito IS NOT NULL)"),
        {grupo, origem});
    return q->next() && q->value(0).toInt() > 0;
}

// The settled rows of a group other than `excluida`, with their origin.
QList<QPair<qint64, QString>> fontesDoGrupo(db::Database& banco, qint64 grupo, const QStringList& origens)
{
    QList<QPair<qint64, QString>> r;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Chave2, Origem FROM CAReceber WHERE Unificado = ? ORDER BY Chave2"), {grupo});
    while (q->next()) {
        // The query brings the whole group, sources and replacements alike, so the origin filter
        // here is what keeps the latter out of the result.
        const QString o = q->value(1).toString();
        if (origens.contains(o)) r << qMakePair(q->value(0).toLongLong(), o);
    }
    return r;
}

void reabrirFonte(db::Database& banco, qint64 chave2, const QString& origemNova)
{
    // Clearing `Unificado` takes the row out of its group and clearing `Recebimento` makes it open
    // again. `AuditoriaBaixa` then names the user who ran the undo, replacing the one who settled
    // the title.
    AtualizarTitulo(banco, chave2,
                    CamposTitulo()
                        .nulo(QStringLiteral("Unificado"))
                        .definir(QStringLiteral("Origem"), origemNova)
                        .definir(QStringLiteral("AuditoriaBaixa"), usuarioParcelamento())
                        .nulo(QStringLiteral("Recebimento")));
}

void excluirDoGrupo(db::Database& banco, qint64 grupo, const QString& origem)
{
    // Sources and replacements carry the same group number, so the origin must bound the deletion
    // too; the number alone would also reach sources still in the group.
    car::Excluir(banco, car::Alcance::DoGrupo(grupo, origem));
}

// The source the origin view showed, still a settled source of the group.
void exigirFonteVista(db::Database& banco, qint64 grupo, const FonteVista& vista)
{
    // The conditions are checked and the row locked together, so the source cannot change between
    // this test and the writes of the undo.
    db::Expect(banco, QStringLiteral("CAReceber"))
        .equals(QStringLiteral("Chave2"), vista.chave2)
        .equals(QStringLiteral("Unificado"), grupo)
        .equals(QStringLiteral("Origem"), vista.origem)
        .notNull(QStringLiteral("Recebimento"))
        .lock();
}

// Does the group have a row of origin `origem`? A unification is known by
// its "UN" title, a split or a partial settlement by its settled "PA"
// source: each undo acts only on the kind of group it belongs to.
bool grupoExiste(db::Database& banco, qint64 grupo, const QString& origem)
{
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Unificado = ? AND Origem = ?"), {grupo, origem});
    return q->next() && q->value(0).toInt() > 0;
}

}

Currency SaldoParcelamento(Currency valorTitulo, const QList<Parcela>& parcelas)
{
    // The result goes negative when the instalments exceed the title: 100.00 less 60.00 and 50.00
    // leaves -10.00.
    Currency saldo = valorTitulo;
    for (const Parcela& p : parcelas) saldo -= p.valor;
    return saldo;
}

// A balance of 0.0050 rounds to 0.00 and offers nothing, 0.0051 rounds to 0.01 and does; a
// negative balance never offers one.
bool OferecerOutraParcela(Currency saldo) { return saldo.rounded(2) > Currency(); }

bool ParcelamentoConfere(Currency valorTitulo, const QList<Parcela>& parcelas)
{
    // Currency keeps ten-thousandths: the running sum is whole at each step.
    qint64 soma = 0;
    for (const Parcela& p : parcelas) soma += p.valor.raw();
    // Three instalments of 33.33 against 100.00 give 999900 - 1000000 = -100, outside the 90
    // allowed, so a whole missing cent is refused. The test works in both directions.
    // `GravarParcelamento` does not repeat it, so the plan has to be checked before it is handed
    // over.
    const qint64 diferenca = soma - valorTitulo.raw();
    return diferenca <= kToleranciaParcelamento && diferenca >= -kToleranciaParcelamento;
}

QList<Currency> Valor2Parcelas(Currency valorTitulo, Currency valor2Titulo, const QList<Currency>& valores)
{
    // Also keeps the division below from having a zero divisor.
    if (valorTitulo.isZero()) return valores;
    Currency soma;
    QList<Exact> pesos;
    for (Currency v : valores) {
        soma += v;
        pesos << Exact(v);
    }
    // The comparison is exact, without the tolerance of `ParcelamentoConfere`: a plan off by 0.005
    // passes there but takes the proportional path here. Sharing a gross of 100.00 over three
    // instalments of 30.00 gives two of 33.33 and one of 33.34, where rounding each alone would
    // lose a cent.
    if (soma == valorTitulo) return splitByWeights(valor2Titulo, pesos);
    // The ratio stays an exact fraction until the product is rounded. For a net of 90000.00 and a
    // gross of 100000.00, a ratio cut to 1.1111 would turn 90000.00 into 99999.00.
    const Exact proporcao = Exact(valor2Titulo) / Exact(valorTitulo);
    QList<Currency> r;
    for (Currency v : valores) r << (Exact(v) * proporcao).toCurrency(arredondamento::Valor2DaParte);
    return r;
}

QString DigitosCGCCheque(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    // The cut comes after the separators are dropped, so an 18-character "12.345.678/0001-95"
    // keeps its 14 digits.
    return r.left(14);
}

bool SacadoComChequeDevolvido(db::Database& banco, const QString& cgc)
{
    // Without this, a blank number would be looked up like a real one and could match titles
    // stored with no CPF / CGC. The value is compared as given, so it must come in the digits-only
    // form that `DigitosCGCCheque` produces.
    if (cgc.trimmed().isEmpty()) return false;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE (Origem = ? OR Origem = ?) AND CGCCheque = ?"),
        {origem::ChequeDevolvidoNovo, origem::ChequeDevolvido, cgc});
    return q->next() && q->value(0).toInt() > 0;
}

QList<qint64> GravarParcelamento(db::Database& banco, qint64 chave2, const QList<Parcela>& parcelas,
                                 const OpcoesParcelamento& opcoes)
{
    QList<qint64> novos;
    // An empty plan must stop here: going on would settle the source with nothing to replace it.
    if (parcelas.isEmpty()) return novos;
    db::inTransaction(banco, [&] {
        // Reset inside the body, so that a repeated run of it would not return keys of rows that
        // were rolled back.
        novos.clear();
        // The source as the dialog showed it, for as long as the plan is written.
        db::Expect fonte = TitulosAbertos(banco, {chave2});
        // The value condition has to be added before `lock()`, which is what tests the conditions.
        if (opcoes.valorVisto) fonte.equals(QStringLiteral("Valor"), QVariant::fromValue(*opcoes.valorVisto));
        fonte.lock();
        // A título the bank holds is paid there by its number: it is not split.
        if (const auto b = car::PrimeiroFechado(banco, car::Alcance::Titulo(chave2)))
            throw db::Error(car::MensagemFechado(*b, QStringLiteral("parcelar")));
        // Read after the lock, so the fields copied into the instalments are those of the row
        // being held.
        const std::optional<Titulo> lido = LerTitulo(banco, chave2);
        if (!lido) throw db::Error(QStringLiteral("O título a parcelar não foi encontrado."));
        const Titulo& t = *lido;
        const Currency valorTitulo = t.dinheiro(QStringLiteral("Valor"));
        const Currency valor2Titulo = t.dinheiro(QStringLiteral("Valor2"));
        const QDate emissao = t.data(QStringLiteral("Emissao"));
        QList<Currency> valores;
        for (const Parcela& p : parcelas) valores << p.valor;
        // One gross value per instalment, in the same order: `brutos[i]` below belongs to
        // `parcelas[i]`.
        const QList<Currency> brutos = Valor2Parcelas(valorTitulo, valor2Titulo, valores);
        for (int i = 0; i < parcelas.size(); ++i) {
            const Parcela& p = parcelas[i];
            CamposTitulo c;
            // An empty payment method is inherited from the source, unlike `Portador` and
            // `PlanoContas` below, which are stored as NULL when left empty.
            c.definir(QStringLiteral("Tipo"), p.tipo.isEmpty() ? t.valor(QStringLiteral("Tipo")) : QVariant(p.tipo))
                .definir(QStringLiteral("Historico"), t.valor(QStringLiteral("Historico")));
            c.definir(QStringLiteral("Documento"), p.documento)
                .definir(QStringLiteral("Banco"), p.banco)
                .definir(QStringLiteral("Agencia"), p.agencia)
                .definir(QStringLiteral("Cheque"), p.cheque)
                .definir(QStringLiteral("Vencimento"), p.vencimento)
                .definir(QStringLiteral("Valor"), p.valor)
                .definir(QStringLiteral("CGCCheque"), DigitosCGCCheque(p.cgcCheque));
            c.definir(QStringLiteral("Portador"), p.portador.isEmpty() ? QVariant() : QVariant(p.portador));
            c.definir(QStringLiteral("PlanoContas"), p.planoContas.isEmpty() ? QVariant() : QVariant(p.planoContas));
            c.definir(QStringLiteral("Responsavel"), usuarioParcelamento());
            for (const char* copiada : {"Cliente", "Emissao", "Chave", "ComissVendedor", "PP"})
                c.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
            // `Unificado` ties the instalment to its source, and `Dias` counts from the source's
            // issue date: issued on 1 March and due on 31 March gives 30. If either date is
            // invalid it is NULL.
            c.definir(QStringLiteral("Valor2"), brutos[i])
                .definir(QStringLiteral("Unificado"), qlonglong(chave2))
                .definir(QStringLiteral("Dias"), emissao.isValid() && p.vencimento.isValid() ? QVariant(int(emissao.daysTo(p.vencimento)))
                                                                                                : QVariant())
                .definir(QStringLiteral("Origem"), origem::Parcial);
            // The collection date is set just for instalments paid by cheque, recognised by a
            // cheque number that is not blank.
            if (!p.cheque.trimmed().isEmpty()) c.definir(QStringLiteral("Cobranca"), opcoes.hoje);
            novos << InserirParteDoTitulo(banco, chave2, c);
            // The payment method and the financial operation typed are
            // rows of their registers.
            db::ConferirCodigos(banco, car::Tabela, {QStringLiteral("Tipo"), QStringLiteral("Portador")},
                                {p.tipo, p.portador});
        }
        // The source joins the group under its own key, so one number finds both sides: splitting
        // title 812 leaves 812 as "PA" and its instalments as "PN", all with `Unificado` 812. That
        // is the `grupo` `DesfazerParcelamento` expects.
        AtualizarTitulo(banco, chave2,
                        CamposTitulo()
                            .definir(QStringLiteral("AuditoriaBaixa"), usuarioParcelamento())
                            .definir(QStringLiteral("DataComissao"), opcoes.hoje)
                            .definir(QStringLiteral("Recebimento"), opcoes.hoje)
                            .definir(QStringLiteral("Origem"), origem::ParcialOrigem)
                            .definir(QStringLiteral("Unificado"), qlonglong(chave2)));
        if (opcoes.antesDeConfirmar) opcoes.antesDeConfirmar();
    });
    return novos;
}

ResultadoDesfazer DesfazerParcelamento(db::Database& banco, qint64 grupo, const std::optional<FonteVista>& vista)
{
    if (grupo <= 0) return ResultadoDesfazer::SemGrupo;
    ResultadoDesfazer r = ResultadoDesfazer::Desfeito;
    db::inTransaction(banco, [&] {
        r = ResultadoDesfazer::Desfeito;
        // Tested before the group's existence, so a group undone meanwhile at another workstation
        // is reported as stale data and not as `SemGrupo`.
        if (vista) exigirFonteVista(banco, grupo, *vista);
        if (!grupoExiste(banco, grupo, origem::ParcialOrigem)) {
            r = ResultadoDesfazer::SemGrupo;
            // Leaves the transaction body normally, before anything was written; the outcome
            // reaches the caller through `r`.
            return;
        }
        if (grupoTemBaixados(banco, grupo, origem::Parcial)) {
            r = ResultadoDesfazer::TitulosBaixados;
            return;
        }
        // An instalment the bank holds stays: its payment must find it.
        if (const auto b = car::PrimeiroFechado(banco, car::Alcance::DoGrupo(grupo, origem::Parcial)))
            throw db::Error(car::MensagemFechado(*b, QStringLiteral("desfazer o parcelamento")));
        for (const auto& [chave2, o] : fontesDoGrupo(banco, grupo, {origem::ParcialOrigem}))
            reabrirFonte(banco, chave2, origem::Documento);
        // The reopened sources have already left the group, and just the "PN" rows are deleted.
        excluirDoGrupo(banco, grupo, origem::Parcial);
    });
    return r;
}

QList<qint64> TitulosDeOutroCliente(db::Database& banco, const QList<qint64>& titulos)
{
    QList<qint64> r;
    // `first()` below needs at least one row.
    if (titulos.isEmpty()) return r;
    const QList<Titulo> lidos = LerTitulos(banco, titulos, {QStringLiteral("Cliente")});
    const QString primeiro = lidos.first().texto(QStringLiteral("Cliente"));
    for (const Titulo& t : lidos)
        if (t.texto(QStringLiteral("Cliente")) != primeiro) r << t.chave2();
    return r;
}

ResultadoUnificacao UnificarTitulos(db::Database& banco, const QList<qint64>& titulos, const QDate& vencimento,
                                    const OpcoesUnificacao& opcoes)
{
    ResultadoUnificacao r;
    if (titulos.size() < 2) throw db::Error(QStringLiteral("Selecione pelo menos dois títulos para unificar."));
    db::inTransaction(banco, [&] {
        // The totals are accumulated with `+=`, so a second run of the body must start from zero
        // or it would double them.
        r = {};
        // The sources as the list showed them: open, for as long as this runs.
        TitulosAbertos(banco, titulos).lock();
        // Nor is one the bank holds unified into another.
        for (qint64 t : titulos)
            if (const auto b = car::PrimeiroFechado(banco, car::Alcance::Titulo(t)))
                throw db::Error(car::MensagemFechado(*b, QStringLiteral("unificar")));
        const QList<Titulo> lidos = LerTitulos(banco, titulos);
        // All clients are compared before the first update, and the error thrown on a mismatch
        // abandons the transaction.
        const QString cliente = lidos.first().texto(QStringLiteral("Cliente"));
        for (const Titulo& t : lidos)
            if (t.texto(QStringLiteral("Cliente")) != cliente)
                throw db::Error(QStringLiteral("Somente é possível unificar títulos de um mesmo cliente"));
        const Titulo& referencia = lidos.last();
        // The last source lends its key as group number and its fields to the new title. Uniting
        // 101, 102 and 105, worth 50.00, 70.00 and 30.00, marks all three with `Unificado` 105 and
        // creates a title of 150.00 in the same group.
        r.grupo = referencia.chave2();
        for (const Titulo& t : lidos) {
            r.valor += t.dinheiro(QStringLiteral("Valor"));
            r.valor2 += t.dinheiro(QStringLiteral("Valor2"));
            // Keeping "CD" lets `SacadoComChequeDevolvido` still find the returned cheque, and
            // lets `DesfazerUnificacao` give it back its origin.
            const bool mantemCD = opcoes.mssql && opcoes.perfil244 && t.texto(QStringLiteral("Origem")) == origem::ChequeDevolvidoNovo;
            AtualizarTitulo(banco, t.chave2(),
                            CamposTitulo()
                                .definir(QStringLiteral("AuditoriaBaixa"), usuarioParcelamento())
                                .definir(QStringLiteral("DataComissao"), opcoes.hoje)
                                .definir(QStringLiteral("Recebimento"), opcoes.hoje)
                                .definir(QStringLiteral("Unificado"), qlonglong(r.grupo))
                                .definir(QStringLiteral("Origem"), mantemCD ? origem::ChequeDevolvidoNovo : origem::UnificadoOrigem));
        }
        CamposTitulo c;
        for (const char* copiada : {"Chave", "Cliente"}) c.definir(QString::fromLatin1(copiada), referencia.valor(QString::fromLatin1(copiada)));
        c.definir(QStringLiteral("Emissao"), opcoes.hoje).definir(QStringLiteral("Vencimento"), vencimento);
        for (const char* copiada : {"Documento", "Cheque"}) c.definir(QString::fromLatin1(copiada), referencia.valor(QString::fromLatin1(copiada)));
        c.definir(QStringLiteral("Valor"), r.valor).definir(QStringLiteral("Valor2"), r.valor2);
        for (const char* copiada : {"ComissVendedor", "Responsavel", "Tipo"})
            c.definir(QString::fromLatin1(copiada), referencia.valor(QString::fromLatin1(copiada)));
        // The new title shares the group number with its sources, and its "UN" origin is what the
        // undo looks for and deletes.
        c.definir(QStringLiteral("Origem"), origem::Unificado)
            .definir(QStringLiteral("Unificado"), qlonglong(r.grupo))
            .definir(QStringLiteral("PP"), referencia.valor(QStringLiteral("PP")));
        // The creator is carried over for a counter sale alone; otherwise this code leaves
        // `Criador` unset on the new title.
        if (opcoes.mssql && referencia.texto(QStringLiteral("Criador")) == criador::VendaBalcao)
            c.definir(QStringLiteral("Criador"), criador::VendaBalcao);
        c.definir(QStringLiteral("Cancelado"), QStringLiteral("F"));
        r.titulo = InserirParteDoTitulo(banco, referencia.chave2(), c);
        if (opcoes.antesDeConfirmar) opcoes.antesDeConfirmar();
    });
    return r;
}

ResultadoDesfazer DesfazerUnificacao(db::Database& banco, qint64 grupo, const std::optional<FonteVista>& vista)
{
    if (grupo <= 0) return ResultadoDesfazer::SemGrupo;
    ResultadoDesfazer r = ResultadoDesfazer::Desfeito;
    db::inTransaction(banco, [&] {
        r = ResultadoDesfazer::Desfeito;
        if (vista) exigirFonteVista(banco, grupo, *vista);
        // A split group has no "UN" row, so calling this undo with its number ends here without
        // touching it.
        if (!grupoExiste(banco, grupo, origem::Unificado)) {
            r = ResultadoDesfazer::SemGrupo;
            return;
        }
        if (grupoTemBaixados(banco, grupo, origem::Unificado)) {
            r = ResultadoDesfazer::TitulosBaixados;
            return;
        }
        // A unified title the bank holds stays: its payment must find it.
        if (const auto b = car::PrimeiroFechado(banco, car::Alcance::DoGrupo(grupo, origem::Unificado)))
            throw db::Error(car::MensagemFechado(*b, QStringLiteral("desfazer a unificação")));
        // The settled sources: "UA", and a returned cheque that kept "CD".
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Chave2, Origem FROM CAReceber WHERE Unificado = ? AND Origem IN (?, ?) "
                           "AND Recebimento IS NOT NULL ORDER BY Chave2"),
            {grupo, origem::UnificadoOrigem, origem::ChequeDevolvidoNovo});
        // Collected before the updates because `reabrirFonte` clears `Unificado` and
        // `Recebimento`, the very columns the query selects by.
        QList<QPair<qint64, QString>> fontes;
        while (q->next()) fontes << qMakePair(q->value(0).toLongLong(), q->value(1).toString());
        // A source that stayed "CD" is reopened as "CD"; a "UA" one becomes an ordinary document,
        // since its earlier origin was overwritten by the unification.
        for (const auto& [chave2, o] : fontes)
            reabrirFonte(banco, chave2, o == origem::ChequeDevolvidoNovo ? origem::ChequeDevolvidoNovo : origem::Documento);
        excluirDoGrupo(banco, grupo, origem::Unificado);
    });
    return r;
}

}
