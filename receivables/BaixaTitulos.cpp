/*
 * Settles receivable titles with their cash rows, and reverses settlements. BaixarTitulos locks
 * and reads the selection, books interest and discount on the last title of the list, then walks
 * the titles with a running total until the amount received runs short; the title where that
 * happens is split into a paid and an open one, and the run ends there. ResumirSelecao supplies
 * the figures shown beforehand. EstornarTitulos deletes the cash rows and reopens the titles,
 * refusing those consumed by a split. Each run does its writes in one transaction, apart from a
 * voucher number that may be drawn earlier.
 */
#include "receivables/BaixaTitulos.h"

#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/USenha.h"
#include "platform/base/Exact.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/Arredondamentos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TitulosReceber.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace receivables {

namespace {

// Differences of a cent's fraction or less count as none (0.009).
const Currency kToleranciaBaixa = Currency::fromRaw(90);
// Compared with the complemento of the parameters to tell an addition from a discount, so the two
// texts must match exactly, accent included.
const QString kAcrescimo = QStringLiteral("Acréscimo");
// origemCaixaDe picks from this list by position, and a reversal passes the whole list when it
// deletes cash rows. An origin given to rows but absent here would not be named in that deletion.
const QStringList kOrigensCaixaTitulo = {QStringLiteral("CAR"), QStringLiteral("PDV")};

Currency absoluto(Currency c) { return c < Currency() ? -c : c; }

// The cash rows of a counter-sale title carry "PDV", the others "CAR".
QString origemCaixaDe(const Titulo& t)
{
    return t.texto(QStringLiteral("Criador")) == criador::VendaBalcao ? kOrigensCaixaTitulo[1] : kOrigensCaixaTitulo[0];
}

QString historicoDe(const Titulo& t) { return t.texto(QStringLiteral("Documento")) + QStringLiteral(" - ") + t.cliente.nome; }

// The document's second client, written only when another name than the client's.
QString historico2De(const Titulo& t)
{
    if (t.nomeCliente2.isEmpty() || t.nomeCliente2 == t.cliente.nome) return {};
    return t.texto(QStringLiteral("Documento")) + QStringLiteral(" - ") + t.nomeCliente2;
}

// The title columns a settlement reads.
const QStringList kColunasBaixa = {
    QStringLiteral("Chave"),       QStringLiteral("Cliente"),     QStringLiteral("Documento"), QStringLiteral("Emissao"),
    QStringLiteral("Vencimento"),  QStringLiteral("Cheque"),      QStringLiteral("Valor"),     QStringLiteral("Valor2"),
    QStringLiteral("Responsavel"), QStringLiteral("Tipo"),        QStringLiteral("Agencia"),   QStringLiteral("Banco"),
    QStringLiteral("Portador"),    QStringLiteral("PP"),          QStringLiteral("Criador"),   QStringLiteral("ComissVendedor")};

// The same cut to 50 characters is applied to the user's name that a reversal of several titles
// writes to Responsavel.
QString usuarioAuditoria() { return UsuarioLogado().left(50); }

// The interest title, already settled on the settlement date, and its cash
// row. Returns the interest title's key.
qint64 lancarJuros(db::Database& banco, const Titulo& t, const ParametrosBaixa& p)
{
    // The account chosen for interest wins over the client's; the result serves both the interest
    // title and its cash row, so the two agree.
    const QString plano = p.planoJuros.isEmpty() ? t.cliente.planoContas : p.planoJuros;
    CamposTitulo c;
    for (const char* copiada : {"Chave", "Cliente"}) c.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    c.definir(QStringLiteral("Emissao"), p.dataBaixa)
        .definir(QStringLiteral("Vencimento"), p.dataBaixa)
        .definir(QStringLiteral("Recebimento"), p.dataBaixa);
    for (const char* copiada : {"Documento", "Cheque"}) c.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    c.definir(QStringLiteral("Valor"), p.juros);
    for (const char* copiada : {"Responsavel", "Tipo"}) c.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    c.definir(QStringLiteral("Origem"), origem::Juros);
    for (const char* copiada : {"Agencia", "Banco", "Portador"})
        c.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    // When neither the dialog nor the client gives an account, the column is set to null rather
    // than to an empty text.
    c.definir(QStringLiteral("PlanoContas"), plano.isEmpty() ? QVariant() : QVariant(plano));
    const qint64 chaveJuros = InserirParteDoTitulo(banco, t.chave2(), c);

    core::LancamentoCaixa l = LancamentoCaixaDoTitulo(t);
    // The cash row points to the new interest title, not to the title that was late.
    l.chave3 = chaveJuros;
    l.data = p.dataBaixa;
    l.competencia = QDate::currentDate();
    l.documento = p.documento;
    l.valor = p.juros;
    l.operacao = p.operacao;
    l.despesaEscolhida = plano;
    core::LancarCaixa(banco, l);
    return chaveJuros;
}

// The two rows of a discount (or of an addition) and the title lowered by it.
void lancarDesconto(db::Database& banco, Titulo& t, const ParametrosBaixa& p, const QDate& data)
{
    // The two cash rows carry opposite amounts and cancel out. A discount of 10.00 books 10.00
    // under the automatic account and -10.00 under planoDesconto; an addition swaps the signs.
    // Only the second row carries the title's key in chave3.
    const Currency a = p.desconto.rounded(2);
    const bool acrescimo = p.complemento == kAcrescimo;
    core::LancamentoCaixa l = LancamentoCaixaDoTitulo(t);
    l.data = data;
    l.competencia = t.data(QStringLiteral("Emissao"));
    l.documento = t.texto(QStringLiteral("Documento"));
    l.historico = (acrescimo ? core::PrefixoAcrescimo : core::PrefixoDesconto) + p.historico + QStringLiteral(") ")
                + t.cliente.nome;
    l.historico2.clear();
    l.operacao = perfil::Ativo(67) ? QStringLiteral("18") : QStringLiteral("01");
    l.grupoEscolhido = p.centroCustos;
    l.despesaDoItem.clear();

    core::LancamentoCaixa primeira = l;
    primeira.despesaEscolhida = core::DespesaAutomatica;
    primeira.valor = acrescimo ? -a : a;
    core::LancarCaixa(banco, primeira);

    core::LancamentoCaixa segunda = l;
    segunda.despesaEscolhida = p.planoDesconto;
    segunda.chave3 = t.chave2();
    segunda.valor = acrescimo ? a : -a;
    core::LancarCaixa(banco, segunda);

    const Currency novo = t.dinheiro(QStringLiteral("Valor")) - p.desconto;
    AtualizarTitulo(banco, t.chave2(), CamposTitulo().definir(QStringLiteral("Valor"), novo));
    // The caller's copy must follow the database, because the settlement loop totals these values
    // against an amount already lowered by the discount. With 100.00 due, 10.00 off and the old
    // value left here, 100.00 would be compared with 90.00 and a paid title would be split. The
    // value is kept as the raw integer of Currency.
    t.colunas.insert(QStringLiteral("VALOR"), QVariant(qlonglong(novo.raw())));
}

// Keys of the two titles inserted by a split, not amounts.
struct Divisao {
    qint64 pago = 0, restante = 0;
};

// The two new titles of a partial settlement of `t`: a paid "PN" title of
// what is paid now and an open "PN" remainder of `restante`. `proporcao`:
// `somaValor2` over `total`: gross over net of the titles run so far;
// `primeiro`: `t` opened the run.
Divisao NovosTitulosBaixaParcial(db::Database& banco, const Titulo& t, Currency restante, Currency somaValor2, Currency total,
                                 bool primeiro, const QDate& hoje)
{
    const Currency valor = t.dinheiro(QStringLiteral("Valor"));
    // What is paid on this title follows from what is left open. For a title of 50.00 with 30.00
    // remaining, 20.00 is paid now, and the two new values add up to the old one.
    const Currency pago = valor - restante;
    const Valor2Divisao bruto = Valor2BaixaParcial(valor, pago, somaValor2, total);
    // Both new titles name the source's key in Unificado, and BaixaTituloUnificadoParcial writes
    // the same key on the source itself, so the three share one value.
    const qlonglong origemDivisao = t.chave2();
    Divisao d;

    // Inserted without a Recebimento: BaixarTitulos reads this title back and settles it like any
    // other, with its cash row and voucher line.
    CamposTitulo paga;
    for (const char* copiada : {"Chave", "Cliente", "Emissao", "Vencimento", "Documento", "Cheque"})
        paga.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    paga.definir(QStringLiteral("Valor"), pago).definir(QStringLiteral("Valor2"), bruto.pago);
    for (const char* copiada : {"Responsavel", "Tipo"}) paga.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    paga.definir(QStringLiteral("Origem"), origem::Parcial)
        .definir(QStringLiteral("Unificado"), origemDivisao)
        .definir(QStringLiteral("PP"), t.valor(QStringLiteral("PP")))
        .definir(QStringLiteral("ComissVendedor"), t.valor(QStringLiteral("ComissVendedor")));
    d.pago = InserirParteDoTitulo(banco, t.chave2(), paga);

    CamposTitulo resto;
    for (const char* copiada : {"Chave", "Cliente"}) resto.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    // The remainder keeps the original issue date only if the split title opened the run. One
    // reached after other titles were settled is issued on hoje.
    resto.definir(QStringLiteral("Emissao"), primeiro ? t.valor(QStringLiteral("Emissao")) : QVariant(hoje));
    for (const char* copiada : {"Vencimento", "Documento", "Cheque"})
        resto.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    // The remainder also records, in RecebimentoParcial, how much was paid when it was split off.
    resto.definir(QStringLiteral("Valor"), restante)
        .definir(QStringLiteral("Valor2"), bruto.restante)
        .definir(QStringLiteral("RecebimentoParcial"), pago);
    for (const char* copiada : {"Responsavel", "Tipo"}) resto.definir(QString::fromLatin1(copiada), t.valor(QString::fromLatin1(copiada)));
    resto.definir(QStringLiteral("Origem"), origem::Parcial)
        .definir(QStringLiteral("Unificado"), origemDivisao)
        .definir(QStringLiteral("ComissVendedor"), t.valor(QStringLiteral("ComissVendedor")));
    d.restante = InserirParteDoTitulo(banco, t.chave2(), resto);
    return d;
}

// The source of a partial settlement, consumed: settled today as "PA".
void BaixaTituloUnificadoParcial(db::Database& banco, const Titulo& t, const QDate& hoje)
{
    // No cash row is made for the source, since the money is booked on the paid title. The origin
    // written here is one that EstornoImpedido and EstornarTitulos both look for, so a consumed
    // source cannot be reopened.
    AtualizarTitulo(banco, t.chave2(),
                    CamposTitulo()
                        .definir(QStringLiteral("AuditoriaBaixa"), usuarioAuditoria())
                        .definir(QStringLiteral("DataComissao"), hoje)
                        .definir(QStringLiteral("Recebimento"), hoje)
                        .definir(QStringLiteral("Origem"), origem::ParcialOrigem)
                        .definir(QStringLiteral("Unificado"), qlonglong(t.chave2())));
}

// Builds the placeholders of an IN list: 3 gives "?, ?, ?". Zero would give an empty list, but the
// callers pass the size of slices that hold at least one element.
QString marcas(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

}

// Fills in what a cash row takes from the title; date, amount, operation and chosen account are
// left to the caller. Mind the names: the row's chave2 holds the title's Chave, while the title's
// own Chave2 goes into the row's chave3, which the caller sets where it is wanted.
core::LancamentoCaixa LancamentoCaixaDoTitulo(const Titulo& t)
{
    core::LancamentoCaixa l;
    l.chave2 = t.texto(QStringLiteral("Chave"));
    l.historico = historicoDe(t);
    l.historico2 = historico2De(t);
    l.despesaDoItem = t.cliente.planoContas;
    l.origem = origemCaixaDe(t);
    l.er = t.texto(QStringLiteral("PP"));
    return l;
}

Currency DescontoProposto(Currency total, double taxaRecebimento)
{
    // Written as a negated comparison so that a rate that is not a number also proposes nothing,
    // as zero and positive rates do. A rate of -2.5 on a total of 200.00 proposes 5.00.
    if (!(taxaRecebimento < 0)) return {};
    return total.percent(-Exact::fromDouble(taxaRecebimento), arredondamento::DescontoProposto);
}

Valor2Divisao Valor2BaixaParcial(Currency valor, Currency pago, Currency somaValor2, Currency total)
{
    // Guards the division below. The settlement loop splits only when the running total is above
    // zero, so this serves other callers.
    if (total.isZero()) return {};
    // The title's gross value, its share of the selection's, to the cent;
    // then shared between the part paid and the part left open by largest
    // remainder: both within a cent of their exact shares, adding up to it.
    const Currency bruto = (Exact(valor) * Exact(somaValor2) / Exact(total)).toCurrency(arredondamento::Valor2DaParte);
    // Example: a title of 50.00 in a run totalling 150.00 net and 165.00 gross has a gross value
    // of 55.00. With 20.00 paid, the weights 20 and 30 share it into 22.00 and 33.00.
    const QList<Currency> partes = splitByWeights(bruto, {Exact(pago), Exact(valor - pago)});
    return {partes[0], partes[1]};
}

ResumoSelecao ResumirSelecao(db::Database& banco, const QList<qint64>& titulos, const QString& descricaoRecebimento)
{
    ResumoSelecao r;
    // An empty selection has no last title to read below, so it returns a summary of defaults.
    if (titulos.isEmpty()) return r;
    const QList<Titulo> lidos = LerTitulos(banco, titulos, kColunasBaixa);
    QSet<QString> clientes;
    for (const Titulo& t : lidos) {
        r.total += t.dinheiro(QStringLiteral("Valor"));
        // Titles without a client do not count towards different clients.
        const QString c = t.texto(QStringLiteral("Cliente"));
        if (!c.isEmpty()) clientes.insert(c);
    }
    // The last title of the list is the current one, here as in BaixarTitulos, so the order of the
    // list matters.
    r.chequeAtual = lidos.last().texto(QStringLiteral("Cheque"));
    // Only registered clients count: a code without a client row is no second client.
    if (clientes.size() > 1) {
        const QList<QString> codigos(clientes.begin(), clientes.end());
        int registrados = 0;
        // Codes are looked up 200 at a time to bound the number of bound values. The loop stops
        // once two registered clients are found, as more would not change the answer.
        for (int i = 0; i < codigos.size() && registrados <= 1; i += 200) {
            const QList<QString> parte = codigos.mid(i, 200);
            QVariantList valores(parte.begin(), parte.end());
            db::sql::Statement q = db::sql::exec(
                banco, QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes WHERE Cliente IN (%1)").arg(marcas(int(parte.size()))),
                valores);
            // The set holds each code once, so adding up the batches does not count a code twice.
            if (q->next()) registrados += q->value(0).toInt();
        }
        r.clientesDiferentes = registrados > 1;
    }
    if (!descricaoRecebimento.isEmpty()) {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Taxa01 FROM Cad_Faturadores WHERE Descricao = ? ORDER BY Faturador"),
            {descricaoRecebimento});
        // An unknown receipt type or a null rate leaves the proposed discount at zero. If several
        // rows share the description, the first by Faturador decides.
        if (q->next() && !q->value(0).isNull()) {
            r.descontoProposto = DescontoProposto(r.total, q->value(0).toDouble());
        }
    }
    return r;
}

QString ProximoComprovanteBaixaCAR(db::Database& banco)
{
    return core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("ComprovanteBaixaCAR"));
}

// The order inside matters: lock, read, compare with the total shown, book interest and discount,
// then settle title by title. The comparison must come before the discount, which lowers the
// current title's value.
ResultadoBaixa BaixarTitulos(db::Database& banco, const QList<qint64>& titulos, const ParametrosBaixa& p,
                             const OpcoesBaixa& opcoes)
{
    ResultadoBaixa r;
    // Leaves before a voucher number is drawn, and guarantees that the lists read below have a
    // last title to work on.
    if (titulos.isEmpty()) return r;
    // On a server the voucher is numbered before the settlement, in a short
    // transaction of its own, so the counter row is not held while the
    // titles are settled; a run that then settles nothing spends its number
    // (vouchers may skip numbers). SQLite holds the whole file anyway.
    QString comprovante;
    // Inside a transaction of the caller the number cannot be committed on its own, so comprovante
    // stays empty and the number is drawn further down, within the settlement.
    if (p.imprimirComprovante && core::NumeroNoFim(banco) && !db::Transaction::active(banco))
        db::inTransaction(banco, [&] { comprovante = ProximoComprovanteBaixaCAR(banco); });
    db::inTransaction(banco, [&] {
        // The result is built afresh at each run of this block, so a repeated run would not count
        // titles or voucher lines twice.
        r = {};
        // What the window listed: open (or sold, in the sold view) and not
        // cancelled, for as long as this settlement runs.
        if (opcoes.comCaixa) {
            TitulosAbertos(banco, titulos).lock();
        } else {
            db::Expect(banco, QStringLiteral("CAReceber"))
                .keys(QStringLiteral("Chave2"), titulos)
                .isNull(QStringLiteral("Recebimento"))
                .notNull(QStringLiteral("DataVendaCredito"))
                .notTrue(QStringLiteral("Cancelado"))
                .lock();
        }
        // Read after the lock, so that the values settled are those the lock protects.
        QList<Titulo> lidos = LerTitulos(banco, titulos, kColunasBaixa);
        if (opcoes.totalMostrado) {
            Currency total;
            for (const Titulo& t : lidos) total += t.dinheiro(QStringLiteral("Valor"));
            if (total != *opcoes.totalMostrado) throw db::Stale(QStringLiteral("total da seleção"));
        }
        // A reference, not a copy: lancarDesconto changes the value inside the list, and the loop
        // below must see it.
        Titulo& atual = lidos.last();
        const int diasOperacao = core::DiasDaOperacao(banco, p.operacao);
        const int flutuacao = core::DiasFlutuacao(p.dataBaixa, diasOperacao);

        // What the dialog asked for on the current title: interest, then the discount.
        int flutuacaoDesconto = 0;
        if (p.juros > Currency()) {
            // The interest title is not added to the list, so its amount enters neither the
            // running total nor the comparison with the amount received.
            r.tituloJuros = lancarJuros(banco, atual, p);
            flutuacaoDesconto = flutuacao;
        }
        // The amount received falls by the same discount as the title: 100.00 with 10.00 off
        // becomes 90.00 on both sides, which settles the title in full.
        Currency valorBaixa = p.valor;
        if (p.desconto > Currency()) {
            lancarDesconto(banco, atual, p, p.dataBaixa.addDays(-flutuacaoDesconto));
            valorBaixa -= p.desconto;
        }

        core::RegistrarLogSeguranca(banco, QStringLiteral("CAR"), atual.texto(QStringLiteral("Documento")),
                                    QStringLiteral("Baixando"), QStringLiteral(""));
        // Reuses the number drawn before the transaction, if there is one, instead of spending a
        // second.
        if (p.imprimirComprovante)
            r.numeroComprovante = comprovante.isEmpty() ? ProximoComprovanteBaixaCAR(banco) : comprovante;

        // The receipt date lies flutuacao days before the settlement date: with 3 days, a
        // settlement on the 10th is received on the 7th. The cash rows of the titles take this
        // date too.
        const QDate recebimento = p.dataBaixa.addDays(-flutuacao);
        const QDateTime agora = QDateTime::currentDateTime();
        // Drops the milliseconds: 14:03:27.512 is stored as 14:03:27.
        const QDateTime sincronizacao(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
        const bool varios = lidos.size() > 1;
        Currency total, somaValor2;
        for (int i = 0; i < lidos.size(); ++i) {
            // A copy, because a split replaces it with the newly created paid title while the list
            // stays as read.
            Titulo titulo = lidos[i];
            const Currency valor = titulo.dinheiro(QStringLiteral("Valor"));
            // Running sums of the titles reached so far, this one included, not of the whole
            // selection.
            total += valor;
            somaValor2 += titulo.dinheiro(QStringLiteral("Valor2"));

            // The discount was taken off the current title and the amount once:
            // the lowered total is compared with the lowered amount as it is.
            const bool parcial = varios ? (total - valorBaixa > kToleranciaBaixa && total > Currency() && valorBaixa > Currency())
                                        : (absoluto(valor) - absoluto(valorBaixa) > kToleranciaBaixa && valor > Currency());
            // With titles of 100.00 and 50.00 and 120.00 received, the first is settled in full,
            // as 100.00 does not exceed 120.00. At the second the running total is 150.00, which
            // is 30.00 too much, so it is split into 20.00 paid and 30.00 open. A lone title short
            // by 0.005 is within the tolerance and counts as paid.
            if (parcial) {
                const Currency restante = (total - valorBaixa).rounded(2);
                // The running total equals the title's own value when it is the first of the run;
                // this tells the split to keep its issue date.
                const Divisao d = NovosTitulosBaixaParcial(banco, titulo, restante, somaValor2, total, valor == total, opcoes.hoje);
                BaixaTituloUnificadoParcial(banco, titulo, opcoes.hoje);
                r.tituloPago = d.pago;
                r.tituloRestante = d.restante;
                // From here on the paid title stands in for the source, so the cash row, the
                // voucher line and the settlement below all go to it with its smaller value.
                std::optional<Titulo> pago = LerTitulo(banco, d.pago);
                if (!pago) throw db::Error(QStringLiteral("O título pago da baixa parcial não foi encontrado."));
                titulo = *pago;
            }

            // Without comCaixa, the case of titles already sold, the titles are settled but no
            // cash row is made for them.
            if (opcoes.comCaixa) {
                core::LancamentoCaixa l = LancamentoCaixaDoTitulo(titulo);
                l.chave3 = titulo.chave2();
                l.data = recebimento;
                l.competencia = titulo.data(QStringLiteral("Emissao"));
                l.documento = p.documento;
                l.operacao = p.operacao;
                l.despesaEscolhida = p.planoContas;
                l.valor = titulo.dinheiro(QStringLiteral("Valor")).rounded(2);
                core::LancarCaixa(banco, l);
                // Money beyond the selection is booked once, after the last title, when the
                // running total is complete: 160.00 received for 150.00 gives an extra row of
                // 10.00. It reuses the title's row, changing only the amount and naming the client
                // in ccorrente.
                if (p.valorMaior && i == lidos.size() - 1) {
                    l.valor = (valorBaixa - total).rounded(2);
                    l.ccorrente = titulo.texto(QStringLiteral("Cliente"));
                    core::LancarCaixa(banco, l);
                }
            }

            if (p.imprimirComprovante)
                r.linhas << LinhaComprovante{titulo.data(QStringLiteral("Vencimento")), titulo.texto(QStringLiteral("Documento")),
                                             titulo.cliente.nome, titulo.dinheiro(QStringLiteral("Valor"))};

            CamposTitulo baixa;
            // DataComissao takes the settlement date as given, while Recebimento takes the date
            // moved back by flutuacao.
            baixa.definir(QStringLiteral("AuditoriaBaixa"), usuarioAuditoria())
                .definir(QStringLiteral("Documento2"), p.documento)
                .definir(QStringLiteral("ObservacaoBaixa"), p.observacao)
                .definir(QStringLiteral("Sincronizacao"), sincronizacao)
                .definir(QStringLiteral("DataComissao"), p.dataBaixa)
                .definir(QStringLiteral("Recebimento"), recebimento);
            // The receipt type and the account only where they change: a
            // column written again with the value it holds rewrites every
            // index that holds it, and the account leads two of them.
            const auto muda = [&titulo](const QString& coluna, const QString& valor) {
                // A null counts as a change even against an empty text; compared as text alone the
                // two would look equal and the column would stay null.
                const QVariant atual = titulo.valor(coluna);
                return atual.isNull() || atual.toString() != valor;
            };
            // An empty receipt type means that the title keeps its own.
            if (!p.tipoRecebimento.isEmpty() && muda(QStringLiteral("Tipo"), p.tipoRecebimento))
                baixa.definir(QStringLiteral("Tipo"), p.tipoRecebimento);
            if (muda(QStringLiteral("Portador"), p.operacao)) baixa.definir(QStringLiteral("Portador"), p.operacao);
            AtualizarTitulo(banco, titulo.chave2(), baixa);
            ++r.baixados;
            // The listener is called while the transaction is still open, so a title it hears of
            // can still be undone by a later failure.
            if (opcoes.aposTitulo) opcoes.aposTitulo(i + 1);
            // A split ends the run: the titles after it stay as they are.
            if (parcial) break;
        }
    });
    return r;
}

// A quick answer for the window, taken without a lock. EstornarTitulos tests the same three
// origins again under its own lock, since a title may change in between. An empty list is not
// impeded.
bool EstornoImpedido(db::Database& banco, const QList<qint64>& titulos)
{
    for (int i = 0; i < titulos.size(); i += 200) {
        const QList<qint64> parte = titulos.mid(i, 200);
        // Values are bound by position: the three origins must come before the keys, as the
        // placeholders do in the query.
        QVariantList valores{origem::UnificadoOrigem, origem::ParcialOrigem, origem::ChequeDevolvido};
        for (qint64 c : parte) valores << c;
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Origem IN (?, ?, ?) AND Chave2 IN (%1)").arg(marcas(int(parte.size()))),
            valores);
        if (q->next() && q->value(0).toInt() > 0) return true;
    }
    return false;
}

// All the titles are reopened or none is: the condition on settlement and origin is locked for the
// whole list before the first cash row is deleted.
void EstornarTitulos(db::Database& banco, const QList<qint64>& titulos, bool varios, const QString& motivo,
                     const QString& documentoAtual)
{
    db::inTransaction(banco, [&] {
        // Still settled as the window listed them, and none consumed by a
        // split or a unification or returned meanwhile.
        db::Expect(banco, QStringLiteral("CAReceber"))
            .keys(QStringLiteral("Chave2"), titulos)
            .notNull(QStringLiteral("Recebimento"))
            .notEquals(QStringLiteral("Origem"), origem::UnificadoOrigem)
            .notEquals(QStringLiteral("Origem"), origem::ParcialOrigem)
            .notEquals(QStringLiteral("Origem"), origem::ChequeDevolvido)
            .lock();
        core::RegistrarLogSeguranca(banco, QStringLiteral("CAR"), documentoAtual, QStringLiteral("Estornando"), motivo);
        // Reopened titles are borne by the first financial operation.
        QString portador;
        {
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Operacao FROM Operacoes ORDER BY Operacao"));
            if (q->next()) portador = q->value(0).toString();
        }
        for (qint64 chave2 : titulos) {
            // Both cash origins are named, so the title's Criador need not be read to know which
            // one its rows carry.
            core::ExcluirLancamentosCaixa(banco, kOrigensCaixaTitulo, chave2, true);
            CamposTitulo c;
            // When a single title is reversed, its Responsavel is left as it is.
            if (varios) c.definir(QStringLiteral("Responsavel"), UsuarioLogado().left(50));
            // Clearing DataVendaCredito along with the settlement means that a title sold before
            // comes back as unsold, not just as open.
            c.nulo(QStringLiteral("AuditoriaBaixa"))
                .nulo(QStringLiteral("Recebimento"))
                .nulo(QStringLiteral("DataComissao"))
                .nulo(QStringLiteral("DataVendaCredito"))
                .definir(QStringLiteral("Portador"), portador)
                .definir(QStringLiteral("Documento2"), QStringLiteral("Estorno"));
            AtualizarTitulo(banco, chave2, c);
        }
    });
}

}
