#include "sales/FreightPosting.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "core/Titulos.h"
#include "core/USenha.h"
#include "platform/db/Dataset.h"
#include "platform/db/Expect.h"
#include "platform/db/Referencias.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"
#include "sales/DocumentoFrete.h"
#include "sales/EmissaoCTe.h"
#include "sales/Partes.h"

#include <QSet>
#include <QTime>

namespace sales {

namespace {

using db::FieldType;

QVariant para(db::Database& b, FieldType t, const QVariant& v) { return db::sql::toDb(b.backend(), t, v); }
QVariant dinheiro(db::Database& b, Currency c) { return para(b, FieldType::Money, qlonglong(c.raw())); }
Currency moeda(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}
Currency moedaReal(const QVariant& v) { return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()); }
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString pagador(const Conhecimento& d)
{
    return CodigoDoPagador(d.fretePorConta, Partes{d.remetente, d.cliente, d.cosignatario, d.redespacho});
}

int largura(const char* tabela, const char* coluna)
{
    const db::TableDef* t = db::Schema::find(QLatin1String(tabela));
    const db::ColumnDef* c = t ? t->column(QLatin1String(coluna)) : nullptr;
    return c ? c->size : 0;
}

const QVariantList& tiposServico()
{
    static const QVariantList t = {QStringLiteral("Saída2"), QStringLiteral("Saída3")};
    return t;
}

QDateTime inicioDoDia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The total a stored document gives (what the CT-e declares).
Currency baseGravada(db::Database& banco, const Conhecimento& doc)
{
    return CalcularFrete(EntradaDe(doc, LerLinhaServico(banco, doc.chave))).base;
}

// The stored document and its stock row, when the document is stored (a
// new one is written by the caller after its posting).
struct Guardado {
    Conhecimento doc;
    LinhaServico servico;
};
std::optional<Guardado> lerGuardado(db::Database& banco, const QString& chave)
{
    if (!db::sql::hasRow(banco, QStringLiteral("SELECT Chave FROM Vendas WHERE Chave = ?"), {chave})) return std::nullopt;
    return Guardado{LerConhecimento(banco, chave), LerLinhaServico(banco, chave)};
}

// `doc` as its posting stores it with the stock row `s`: the subtotal taken
// from the row, "Frete (valor)" emptied.
Conhecimento comoLancado(Conhecimento doc, const LinhaServico& s)
{
    doc.fretePeso = FretePesoCalculado(doc.porPeso(), s.semana, s.pCadastro, s.cCadastro);
    doc.freteValor = Currency();
    return doc;
}

bool mesmoNumero(double a, double b) { return qFuzzyCompare(1 + a, 1 + b); }

// True when a posting of `a` with stock row `sa` gives what `b` with `sb`
// gives: the freight and what it is computed from, the values and weight of
// the NF-e, the stock row's typed values, and what the instalments carry
// (payment method, payer, issue date, number, commission).
bool mesmasFiguras(const Conhecimento& a, const LinhaServico& sa, const Conhecimento& b, const LinhaServico& sb)
{
    const EntradaFrete ea = EntradaDe(comoLancado(a, sa), sa), eb = EntradaDe(comoLancado(b, sb), sb);
    return ea.porPeso == eb.porPeso && ea.fretePeso == eb.fretePeso && ea.cCadastro == eb.cCadastro
        && ea.secCat == eb.secCat && ea.despacho == eb.despacho && ea.pedagio == eb.pedagio && ea.ademe == eb.ademe
        && ea.awb == eb.awb && ea.outros == eb.outros && mesmoNumero(ea.adValorem, eb.adValorem)
        && ea.valorNF == eb.valorNF && mesmoNumero(ea.icms, eb.icms) && ea.inss == eb.inss
        && mesmoNumero(sa.semana, sb.semana) && sa.pCadastro == sb.pCadastro && mesmoNumero(sa.unidade, sb.unidade)
        && sa.produto == sb.produto && a.tpRecebimento == b.tpRecebimento && pagador(a) == pagador(b)
        && a.emissao == b.emissao && a.documento == b.documento && mesmoNumero(a.comissVendedor, b.comissVendedor);
}

// What the instalments of `doc` with stock row `s` would be built from.
ParametrosCAR parametrosComoLancado(db::Database& banco, const Conhecimento& doc, const LinhaServico& s)
{
    Conhecimento d = comoLancado(doc, s);
    d.icmSubstValor = CalcularFrete(EntradaDe(d, s)).icmsValor;
    return ParametrosDe(banco, d, s);
}

// True when `a` declares what `b` declares beyond its figures: the parties
// (sender, recipient, consignee, the carrier of the redispatch and who
// pays), the freight flags, the fiscal operation and the pickup city
// (ColunaDoConhecimentoFechado).
bool mesmasDeclaracoes(const Conhecimento& a, const Conhecimento& b)
{
    const auto igual = [](const QString& x, const QString& y) { return x.trimmed() == y.trimmed(); };
    return igual(a.remetente, b.remetente) && igual(a.cliente, b.cliente) && igual(a.cosignatario, b.cosignatario)
        && igual(a.redespacho, b.redespacho) && igual(a.fretePorConta, b.fretePorConta) && igual(a.uf, b.uf)
        && (a.devolucao.trimmed() == u"T") == (b.devolucao.trimmed() == u"T") && igual(a.cfop, b.cfop)
        && igual(a.coleta, b.coleta);
}

// True when a document made from a pending order, `a`, keeps the stored
// values `b` holds of what its CT-e declares: its dates, number, payment
// method and amounts as stored (none is a freight figure worked out here;
// the NF-e total follows its rows, which a closed document keeps).
bool mesmosValoresDoPedido(const Conhecimento& a, const Conhecimento& b)
{
    return a.emissao == b.emissao && a.documento == b.documento && a.tpRecebimento.trimmed() == b.tpRecebimento.trimmed()
        && mesmoNumero(a.comissVendedor, b.comissVendedor) && mesmoNumero(a.icms, b.icms)
        && mesmoNumero(a.adValorem, b.adValorem) && a.inss.trimmed() == b.inss.trimmed() && a.secCat == b.secCat
        && a.despacho == b.despacho && a.pedagio == b.pedagio && a.ademe == b.ademe && a.awb == b.awb
        && a.outros == b.outros && a.fretePeso == b.fretePeso && a.freteValor == b.freteValor
        && a.icmSubstValor == b.icmSubstValor;
}

bool mesmasParcelas(const ParametrosCAR& a, const ParametrosCAR& b)
{
    return a.chave == b.chave && a.documento == b.documento && a.formaRecebimento == b.formaRecebimento
        && a.emissao == b.emissao && a.valor == b.valor && a.cliente == b.cliente
        && mesmoNumero(a.comissVendedor, b.comissVendedor);
}

}

// ---- when a document's figures may change -------------------------------------

QString RecusaConhecimentoFechado(const QString& impresso, const QString& selo)
{
    if (impresso.trimmed() == u"T") return MensagemCTeAutorizado;
    if (selo.trimmed() == u"Pendente") return MensagemCTeEnviado;
    return {};
}

bool ColunaDoConhecimentoFechado(const QString& tabela, const QString& coluna)
{
    // What the posting of a closed document compares (mesmasFiguras,
    // mesmasDeclaracoes) before it writes anything.
    static const QStringList documento = {
        "Emissao", "Documento", "TpRecebimento", "ComissVendedor", "Remetente", "Cliente", "Cosignatario",
        "Redespacho", "FretePorConta", "ValorNF", "AdValorem", "SecCat", "Despacho", "Pedagio", "Ademe", "Awb",
        "Outros", "ICMS", "INSS", "UF", "Devolucao", "CFOP", "Coleta", "FretePeso", "FreteValor", "ICMSubstValor"};
    static const QStringList servico = {"Produto", "Unidade", "Semana", "CCadastro", "PCadastro"};
    if (tabela.compare(u"Vendas", Qt::CaseInsensitive) == 0) return documento.contains(coluna, Qt::CaseInsensitive);
    if (tabela.compare(u"Estoque", Qt::CaseInsensitive) == 0) return servico.contains(coluna, Qt::CaseInsensitive);
    return false;
}

bool PodeAlterarConhecimento(const QDate& emissao)
{
    return !emissao.isValid() || emissao >= QDate::currentDate() || direitos::Tem(DireitoDocumentoPassado);
}

void ConferirConhecimentoAlteravel(const Conhecimento& doc)
{
    if (const QString recusa = RecusaConhecimentoFechado(doc.impresso, doc.selo); !recusa.isEmpty())
        throw db::Error(recusa);
    if (!PodeAlterarConhecimento(doc.emissao)) throw db::Error(direitos::MensagemSemPermissao);
}

// ---- reading -------------------------------------------------------------------

Conhecimento LerConhecimento(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave, Documento, TpRecebimento, Pedido, Cliente, Remetente, Cosignatario, Redespacho, "
                       "FretePorConta, Vendedor, UF, INSS, Devolucao, ER, Impresso, ContigenciaNFe, ReciboNfe, Selo, "
                       "Emissao, Cancelado, ComissVendedor, ICMS, AdValorem, FretePeso, FreteValor, SecCat, Despacho, "
                       "Pedagio, Ademe, Awb, Outros, ValorNF, ICMSubstValor, Faturamento, CFOP, Coleta FROM Vendas "
                       "WHERE Chave = ?"),
        {chave});
    QSqlQuery& q = *st;
    if (!q.next()) {
        db::sql::checkFetch(q);
        throw db::Error(QStringLiteral("Conhecimento %1 não encontrado.").arg(chave));
    }
    Conhecimento d;
    QString* textos[] = {&d.chave, &d.documento, &d.tpRecebimento, &d.pedido, &d.cliente, &d.remetente,
                         &d.cosignatario, &d.redespacho, &d.fretePorConta, &d.vendedor, &d.uf, &d.inss,
                         &d.devolucao, &d.er, &d.impresso, &d.contigenciaNFe, &d.reciboNfe, &d.selo};
    int i = 0;
    for (QString* t : textos) *t = texto(q.value(i++));
    d.emissao = db::sql::fromDb(banco.backend(), FieldType::DateTime, q.value(i++)).toDateTime().date();
    d.cancelado = db::sql::fromDb(banco.backend(), FieldType::DateTime, q.value(i++)).toDateTime();
    d.comissVendedor = q.value(i++).toDouble();
    d.icms = q.value(i++).toDouble();
    d.adValorem = q.value(i++).toDouble();
    d.fretePeso = moedaReal(q.value(i++));
    Currency* valores[] = {&d.freteValor, &d.secCat, &d.despacho, &d.pedagio, &d.ademe,
                           &d.awb,        &d.outros, &d.valorNF,  &d.icmSubstValor};
    for (Currency* v : valores) *v = moeda(banco, q.value(i++));
    d.faturamento = texto(q.value(i++)).trimmed();
    d.cfop = texto(q.value(i++));
    d.coleta = texto(q.value(i++));
    return d;
}

Conhecimento ConhecimentoDe(db::Dataset& v)
{
    Conhecimento d;
    auto s = [&](const char* campo) { return v.FieldByName(QLatin1String(campo)).AsString(); };
    auto m = [&](const char* campo) { return Moeda(v, QLatin1String(campo)); };
    d.chave = s("Chave"); d.documento = s("Documento"); d.tpRecebimento = s("TpRecebimento"); d.pedido = s("Pedido");
    d.cliente = s("Cliente"); d.remetente = s("Remetente"); d.cosignatario = s("Cosignatario");
    d.redespacho = s("Redespacho"); d.fretePorConta = s("FretePorConta"); d.vendedor = s("Vendedor");
    d.uf = s("UF"); d.inss = s("INSS"); d.devolucao = s("Devolucao"); d.er = s("ER"); d.impresso = s("Impresso");
    d.contigenciaNFe = s("ContigenciaNFe"); d.reciboNfe = s("ReciboNfe"); d.selo = s("Selo");
    d.cfop = s("CFOP"); d.coleta = s("Coleta");
    d.emissao = v.FieldByName(QStringLiteral("Emissao")).AsDateTime().date();
    d.cancelado = v.FieldByName(QStringLiteral("Cancelado")).IsNull() ? QDateTime()
                                                                       : v.FieldByName(QStringLiteral("Cancelado")).AsDateTime();
    d.comissVendedor = v.FieldByName(QStringLiteral("ComissVendedor")).AsFloat();
    d.icms = v.FieldByName(QStringLiteral("ICMS")).AsFloat();
    d.adValorem = v.FieldByName(QStringLiteral("AdValorem")).AsFloat();
    d.fretePeso = m("FretePeso"); d.freteValor = m("FreteValor"); d.secCat = m("SecCat"); d.despacho = m("Despacho");
    d.pedagio = m("Pedagio"); d.ademe = m("Ademe"); d.awb = m("Awb"); d.outros = m("Outros");
    d.valorNF = m("ValorNF"); d.icmSubstValor = m("ICMSubstValor");
    if (db::Field* f = v.FindField(QStringLiteral("Faturamento"))) d.faturamento = f->AsString().trimmed();
    return d;
}

LinhaServico LerLinhaServico(db::Database& banco, const QString& chave)
{
    LinhaServico l;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave2, Produto, Unidade, Semana, CCadastro, PCadastro FROM Estoque "
                       "WHERE Chave1 = ? AND Tipo = ? ORDER BY Chave2"),
        {chave, TipoServicoFrete});
    QSqlQuery& q = *st;
    if (q.next()) {
        l.existe = true;
        l.chave2 = q.value(0).toLongLong();
        l.produto = texto(q.value(1));
        l.unidade = q.value(2).toDouble();
        l.semana = q.value(3).toDouble();
        l.cCadastro = moeda(banco, q.value(4));
        l.pCadastro = moeda(banco, q.value(5));
    }
    return l;
}

QHash<QString, Currency> LerFValorGravado(db::Database& banco, const QStringList& chaves)
{
    // A fixed number of keys a statement (the last one repeated to fill
    // it), so that every read is the same prepared text.
    constexpr int kPorLeitura = 50;
    // A row is given to each document the database matched it to: a server
    // compares text with trailing blanks ignored, SQLite exactly. The key a
    // row returns is not always the one asked for ("00003" finds "00003 ").
    const bool brancosContam = banco.backend() == db::Backend::SQLite;
    auto forma = [brancosContam](QString c) {
        if (!brancosContam)
            while (c.endsWith(u' ')) c.chop(1);
        return c;
    };
    QHash<QString, Currency> r;
    QStringList faltam;
    for (const QString& c : chaves)
        if (!r.contains(c)) {
            r.insert(c, Currency());
            faltam << c;
        }
    QStringList marcas;
    for (int i = 0; i < kPorLeitura; ++i) marcas << QStringLiteral("?");
    const QString texto = QStringLiteral("SELECT Chave1, Chave2, CCadastro FROM Estoque WHERE Tipo = ? AND Chave1 IN (%1)")
                              .arg(marcas.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < faltam.size(); i += kPorLeitura) {
        QVariantList valores{TipoServicoFrete};
        QHash<QString, QStringList> pedidas;   // the documents of this statement by the form the database compares
        for (int j = 0; j < kPorLeitura; ++j) {
            const QString& c = faltam.at(std::min(i + j, faltam.size() - 1));
            valores << c;
            QStringList& mesma = pedidas[forma(c)];
            if (!mesma.contains(c)) mesma << c;
        }
        db::sql::Statement st = db::sql::exec(banco, texto, valores);
        // The first stock row of a document, as LerLinhaServico takes it:
        // the least Chave2 among the rows its key matches.
        QHash<QString, std::pair<qlonglong, Currency>> primeira;
        while (st->next()) {
            const QString f = forma(st->value(0).toString());
            const qlonglong chave2 = st->value(1).toLongLong();
            auto p = primeira.find(f);
            if (p == primeira.end() || chave2 < p->first) primeira.insert(f, {chave2, moeda(banco, st->value(2))});
        }
        db::sql::checkFetch(*st);
        for (auto p = primeira.cbegin(); p != primeira.cend(); ++p)
            for (const QString& c : pedidas.value(p.key())) r.insert(c, p->second);
    }
    return r;
}

LinhaServico LinhaServicoDe(db::Dataset& e)
{
    LinhaServico l;
    if (!e.Active() || (e.state() == db::State::Browse && e.IsEmpty())) return l;
    l.existe = e.state() != db::State::Insert;
    l.chave2 = l.existe ? e.FieldByName(QStringLiteral("Chave2")).AsInteger() : 0;
    l.produto = e.FieldByName(QStringLiteral("Produto")).AsString();
    l.unidade = e.FieldByName(QStringLiteral("Unidade")).AsFloat();
    l.semana = e.FieldByName(QStringLiteral("Semana")).AsFloat();
    l.cCadastro = Moeda(e, QStringLiteral("CCadastro"));
    l.pCadastro = Moeda(e, QStringLiteral("PCadastro"));
    return l;
}

EntradaFrete EntradaDe(const Conhecimento& d, const LinhaServico& s)
{
    EntradaFrete e;
    e.porPeso = d.porPeso();
    e.fretePeso = d.fretePeso;
    e.freteValor = d.freteValor;
    if (!d.dePedidoPendente()) e.cCadastro = s.cCadastro;   // else a goods line, no freight row
    e.secCat = d.secCat; e.despacho = d.despacho; e.pedagio = d.pedagio;
    e.ademe = d.ademe; e.awb = d.awb; e.outros = d.outros;
    e.adValorem = d.adValorem;
    e.valorNF = d.valorNF;
    e.icms = d.icms;
    e.inss = d.inss == u"Sim";
    return e;
}

ParametrosCAR ParametrosDe(db::Database&, const Conhecimento& d, const LinhaServico& s)
{
    const ResultadoFrete r = CalcularFrete(EntradaDe(d, s));
    ParametrosCAR p;
    p.chave = d.chave;
    p.documento = d.documento;
    p.formaRecebimento = d.tpRecebimento;
    p.emissao = d.emissao;
    p.valor = ValorParcelavel(r.base, d.icmSubstValor, d.icms);
    p.cliente = pagador(d);
    p.comissVendedor = d.comissVendedor;
    p.responsavel = UsuarioLogado();
    return p;
}

// ---- posting -------------------------------------------------------------------

namespace {
// The rows `st` reads (weight, value and key, in the order of their keys)
// summed as the posting reads them; with `documento`, each row's first
// column is its document's key, read into it (left as it was when no row is).
NotasDoConhecimento somarNotas(db::Database& banco, db::sql::Statement& st, std::optional<QString>* documento = nullptr)
{
    NotasDoConhecimento n;
    const int p = documento ? 1 : 0;
    while (st->next()) {
        if (documento) *documento = st->value(0).toString();
        n.peso += st->value(p).toDouble();
        n.valor += moeda(banco, st->value(p + 1));
        const QString nf = st->value(p + 2).toString().trimmed();
        if (!nf.isEmpty()) n.chaves << nf;
    }
    db::sql::checkFetch(*st);
    return n;
}
}

NotasDoConhecimento LerNotasDoConhecimento(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Peso, Valor, NF FROM NFVenda WHERE Chave = ? ORDER BY Chave2"), {chave});
    return somarNotas(banco, st);
}

std::optional<NotasDaLinha> LerNotasDaLinha(db::Database& banco, qint64 chave2)
{
    // One statement: the row's document and every row of it (none when the
    // row is not stored).
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT n.Chave, n.Peso, n.Valor, n.NF FROM NFVenda l JOIN NFVenda n ON n.Chave = l.Chave "
                       "WHERE l.Chave2 = ? ORDER BY n.Chave2"),
        {chave2});
    std::optional<QString> documento;
    NotasDaLinha r;
    r.notas = somarNotas(banco, st, &documento);
    if (!documento) return std::nullopt;
    r.documento = *documento;
    return r;
}

namespace {

// LancarConhecimento, with the stored document and stock row when the
// caller has just read them in its transaction (`lido`; else read here).
ResultadoLancamento lancar(db::Database& banco, Conhecimento& doc, const std::optional<LinhaServico>& digitada,
                           const QString& formaPadrao, const std::optional<NotasDoConhecimento>& notasAntes,
                           const std::optional<Guardado>& lido)
{
    ResultadoLancamento res;
    const Conhecimento original = doc;
    db::inTransaction(banco, [&] {
        doc = original;
        res = {};

        // 1. The carried NF-e: weights, values and their access keys.
        const NotasDoConhecimento notas = LerNotasDoConhecimento(banco, doc.chave);
        const double peso = notas.peso;
        const Currency valor = notas.valor;
        const QStringList& chaves = notas.chaves;
        const bool pesoMudou = notasAntes && !qFuzzyCompare(1 + notasAntes->peso, 1 + peso);
        const bool valorMudou = notasAntes && notasAntes->valor != valor;

        // 2. The stock row as typed, with the weight of the NF-e.
        LinhaServico servico = digitada ? *digitada : lido ? lido->servico : LerLinhaServico(banco, doc.chave);
        if (!servico.existe && digitada) {
            // The window's new row may already be stored by an earlier default.
            const LinhaServico guardada = LerLinhaServico(banco, doc.chave);
            servico.existe = guardada.existe;
            servico.chave2 = guardada.chave2;
        }
        if ((peso > 0 || pesoMudou) && doc.porPeso()) servico.semana = peso;

        // 3. NF-e totals; the keys that fit the column, whole.
        if (valor > Currency() || valorMudou) doc.valorNF = valor;
        if (notasAntes && chaves.isEmpty()) doc.pedido.clear();
        if (!chaves.isEmpty()) {
            const int max = largura("Vendas", "Pedido");
            QString lista;
            for (const QString& c : chaves) {
                const QString proxima = lista.isEmpty() ? c : lista + QStringLiteral(" / ") + c;
                if (max > 0 && proxima.size() > max) {
                    // Said when the list the search field keeps changes, not
                    // at every posting of the same NF-e.
                    if (lista != original.pedido)
                        res.avisos << QStringLiteral("As chaves das NF-e passam de %1 posições: só as primeiras foram "
                                                     "guardadas no campo de busca.").arg(max);
                    break;
                }
                lista = proxima;
            }
            doc.pedido = lista;
        }
        // 5. Payment method; an issue date left empty is today.
        if (doc.tpRecebimento.trimmed().isEmpty()) doc.tpRecebimento = formaPadrao;
        if (!doc.emissao.isValid()) doc.emissao = QDate::currentDate();

        // A document made from a pending order keeps its lines, its titles
        // and its stored values: none of them is a freight figure. Closed,
        // it keeps what its CT-e declares too.
        if (doc.dePedidoPendente()) {
            if (const std::optional<Guardado> guardado = lido ? lido : lerGuardado(banco, doc.chave)) {
                const QString fechado = RecusaConhecimentoFechado(guardado->doc.impresso, guardado->doc.selo);
                if (!fechado.isEmpty()
                    && (!mesmasDeclaracoes(doc, guardado->doc) || !mesmosValoresDoPedido(doc, guardado->doc)))
                    throw db::Error(fechado);
            }
            res.parcelas = -1;
            return;
        }

        // A stored document is posted against what it stores.
        const std::optional<Guardado> guardado = lido ? lido : lerGuardado(banco, doc.chave);
        if (guardado) {
            const QString fechado = RecusaConhecimentoFechado(guardado->doc.impresso, guardado->doc.selo);
            if (!fechado.isEmpty()) {
                if (!mesmasFiguras(doc, servico, guardado->doc, guardado->servico)
                    || !mesmasDeclaracoes(doc, guardado->doc))
                    throw db::Error(fechado);
                // Nothing moves: the stock row and the instalments stay as the CT-e has them.
                doc.fretePeso = guardado->doc.fretePeso;
                doc.freteValor = guardado->doc.freteValor;
                doc.icmSubstValor = guardado->doc.icmSubstValor;
                res.base = CalcularFrete(EntradaDe(doc, servico)).base;
                res.parcelas = -1;
                return;
            }
        }

        // 6. Stored freight values, then the totals with them.
        // Stored as computed: only the INSS is a rounded figure.
        doc.fretePeso = FretePesoCalculado(doc.porPeso(), servico.semana, servico.pCadastro, servico.cCadastro);
        doc.freteValor = Currency();
        ResultadoFrete calc = CalcularFrete(EntradaDe(doc, servico));
        doc.icmSubstValor = calc.icmsValor;
        res.base = calc.base;

        if (!doc.ativo()) return;   // a cancelled document keeps its rows as cancelled

        // The stock row's value follows the document's total.
        Currency preco = calc.base.rounded(2);
        if (preco < Currency() && !direitos::Tem(Direito::AlterarPreco)) {
            preco = Currency();
            res.avisos << MensagemSemPermissaoPreco;
        }
        QString nome;
        {
            db::sql::Statement st =
                db::sql::exec(banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {doc.cliente});
            if (st->next()) nome = texto(st->value(0));
        }
        const QVariantList valores = {
            double(QTime::currentTime().hour()), para(banco, FieldType::DateTime, inicioDoDia(doc.emissao)),
            TipoServicoFrete, doc.vendedor, doc.cliente, nome, doc.documento, UsuarioLogado(),
            QStringLiteral("1"), -1.0, dinheiro(banco, preco), dinheiro(banco, preco), QStringLiteral("T"), doc.icms,
            servico.produto, servico.unidade, servico.semana, dinheiro(banco, servico.cCadastro),
            dinheiro(banco, servico.pCadastro)};
        if (servico.existe) {
            QVariantList v = valores;
            v << servico.chave2;
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Hora = ?, Data = ?, Tipo = ?, Vendedor = ?, Cliente = ?, "
                                         "Historico = ?, Documento = ?, Responsavel = ?, Faturado = ?, Quantidade = ?, "
                                         "Preco = ?, PP = ?, ER = ?, ICMS = ?, Produto = ?, Unidade = ?, Semana = ?, "
                                         "CCadastro = ?, PCadastro = ? WHERE Chave2 = ?"),
                          v);
        } else {
            QVariantList v = valores;
            v << doc.chave << QStringLiteral("F");
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Estoque (Hora, Data, Tipo, Vendedor, Cliente, Historico, Documento, "
                                         "Responsavel, Faturado, Quantidade, Preco, PP, ER, ICMS, Produto, Unidade, "
                                         "Semana, CCadastro, PCadastro, Chave1, Cancelado) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          v);
        }
        // The service the row names is a row of the products register, as
        // one typed (Referencias.h).
        db::ConferirCodigos(banco, QStringLiteral("Estoque"), {QStringLiteral("Produto")}, {servico.produto});

        // 8. The instalments, built again; those the cash book, a buyer or
        // the bank holds stay, and then nothing may move them.
        const ParametrosCAR parametros = ParametrosDe(banco, doc, servico);
        if (const std::optional<ParcelaBloqueada> presa = PrimeiraParcelaBloqueada(banco, doc.chave)) {
            if (!guardado || !mesmasParcelas(parametros, parametrosComoLancado(banco, guardado->doc, guardado->servico)))
                throw db::Error(MensagemParcelaPresa(*presa));
            res.parcelas = -1;
            return;
        }
        // After a change of the NF-e rows only the amount can have moved:
        // the instalments take it in place when they stand as built.
        ResultadoCAR car;
        if (notasAntes) {
            car = AcertarParcelas(banco, parametros);
        } else {
            car::Excluir(banco, car::Alcance::ParcelasDoDocumento(doc.chave));
            car = CalcularCAR(banco, parametros);
        }
        res.parcelas = car.quantidade;
        if (!car.aviso.isEmpty()) res.avisos << car.aviso;
    });
    return res;
}

}

ResultadoLancamento LancarConhecimento(db::Database& banco, Conhecimento& doc,
                                       const std::optional<LinhaServico>& digitada, const QString& formaPadrao,
                                       const std::optional<NotasDoConhecimento>& notasAntes)
{
    return lancar(banco, doc, digitada, formaPadrao, notasAntes, std::nullopt);
}

ResultadoLancamento LancarNoDataset(db::Database& banco, db::Dataset& vendas, db::Dataset* estoque,
                                    const QString& formaPadrao)
{
    // Joins the posting's transaction: the rows stay held until it ends.
    db::inTransaction(banco, [&] {
        if (vendas.state() == db::State::Edit) vendas.CheckUnchanged();
        if (estoque && estoque->Active() && estoque->state() == db::State::Edit) estoque->CheckUnchanged();
    });
    Conhecimento doc = ConhecimentoDe(vendas);
    std::optional<LinhaServico> digitada;
    if (estoque && estoque->Active() && estoque->state() != db::State::Browse) digitada = LinhaServicoDe(*estoque);
    const ResultadoLancamento r = LancarConhecimento(banco, doc, digitada, formaPadrao);
    if (estoque && estoque->Active() && estoque->state() != db::State::Browse) estoque->Cancel();   // stored above

    auto definirTexto = [&](const char* campo, const QString& valor) {
        db::Field& f = vendas.FieldByName(QLatin1String(campo));
        if (f.AsString() != valor) f.SetAsString(valor);
    };
    if (Moeda(vendas, QStringLiteral("ValorNF")) != doc.valorNF) DefinirMoeda(vendas, QStringLiteral("ValorNF"), doc.valorNF);
    definirTexto("Pedido", doc.pedido);
    definirTexto("TpRecebimento", doc.tpRecebimento);
    if (vendas.FieldByName(QStringLiteral("Emissao")).IsNull())
        vendas.FieldByName(QStringLiteral("Emissao")).SetAsDateTime(QDateTime(doc.emissao, QTime(0, 0)));
    DefinirMoeda(vendas, QStringLiteral("FretePeso"), doc.fretePeso);
    DefinirMoeda(vendas, QStringLiteral("FreteValor"), doc.freteValor);
    DefinirMoeda(vendas, QStringLiteral("ICMSubstValor"), doc.icmSubstValor);
    return r;
}

ResultadoLancamento GravarLancamento(db::Database& banco, const QString& chave,
                                     const std::optional<NotasDoConhecimento>& notasAntes)
{
    ResultadoLancamento r;
    db::inTransaction(banco, [&] {
        Conhecimento doc = LerConhecimento(banco, chave);
        const Guardado lido{doc, LerLinhaServico(banco, chave)};
        r = lancar(banco, doc, std::nullopt, {}, notasAntes, lido);
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Vendas SET ValorNF = ?, Pedido = ?, TpRecebimento = ?, FretePeso = ?, "
                                     "FreteValor = ?, ICMSubstValor = ? WHERE Chave = ?"),
                      {dinheiro(banco, doc.valorNF), doc.pedido, doc.tpRecebimento, doc.fretePeso.toDouble(),
                       dinheiro(banco, doc.freteValor), dinheiro(banco, doc.icmSubstValor), chave});
    });
    return r;
}

ResultadoLancamento RelancarConhecimento(db::Database& banco, const QString& chave)
{
    ResultadoLancamento r;
    db::inTransaction(banco, [&] {
        PaiDoConhecimento(banco, QStringLiteral("Chave"))->check(QVariantList{chave});
        r = GravarLancamento(banco, chave);
    });
    return r;
}

ResultadoCAR RefazerParcelasDoConhecimento(db::Database& banco, const QString& chave)
{
    ResultadoCAR r;
    db::inTransaction(banco, [&] {
        r = {};
        const Conhecimento doc = LerConhecimento(banco, chave);
        if (doc.ativo() && !doc.dePedidoPendente()) {
            // Held from here on: a cancellation elsewhere waits for these
            // instalments and cancels them too, or has already refused them.
            PaiDoConhecimento(banco, QStringLiteral("Chave"))->check(QVariantList{chave});
            r = RefazerParcelas(banco, ParametrosDe(banco, doc, LerLinhaServico(banco, chave)));
        }
    });
    return r;
}

namespace {

// The columns an instalment of a document closed for its figures keeps as
// they stand: what the CT-e declares of it and what ties it to the document.
// Its slip mark, bearer and cheque may still be written: the slips of an
// authorised CT-e are printed after it.
const char* const ColunasDaParcelaFechada[] = {"Chave",  "Documento", "Vencimento", "Valor", "Valor2", "VLOriginal",
                                               "Dias",   "Tipo",      "Cliente",    "Emissao", "Cancelado"};

void conferirParcelaFechada(db::Database& banco, const db::Parent::LineValues& linha, bool escrita, const QString& recusa)
{
    const QVariant id = linha(QStringLiteral("Chave2"));
    if (!escrita || !id.isValid() || id.isNull() || id.toLongLong() == 0) throw db::Error(recusa);   // deleted, or new
    const db::TableDef* t = db::Schema::find(car::Tabela);
    QStringList colunas;
    for (const char* c : ColunasDaParcelaFechada) colunas << QLatin1String(c);
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = ?").arg(colunas.join(QStringLiteral(", "))),
        {id.toLongLong()});
    if (!st->next()) throw db::Error(recusa);
    for (int i = 0; i < colunas.size(); ++i) {
        const db::ColumnDef* c = t ? t->column(colunas[i]) : nullptr;
        if (!c) continue;
        const QVariant guardado = db::sql::fromDb(banco.backend(), c->type, st->value(i));
        const QVariant levado = linha(colunas[i]);
        const bool data = c->type == FieldType::Date || c->type == FieldType::DateTime;
        const bool igual = data ? db::sql::canonical(FieldType::DateTime, guardado).toDateTime().date()
                                      == db::sql::canonical(FieldType::DateTime, levado).toDateTime().date()
                                : db::sql::sameValue(c->type, guardado, levado);
        if (!igual) throw db::Error(recusa);
    }
}

std::shared_ptr<db::Parent> paiDoConhecimento(db::Database& banco, const QString& colunaLinha, TotalMostrado totalMostrado,
                                              bool parcelas)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("Vendas"));
    p->link(QStringLiteral("Chave"), colunaLinha).isNull(QStringLiteral("Cancelado"));
    p->dependsOn([&banco, colunaLinha, totalMostrado, parcelas](const db::Parent::LineValues& linha, bool escrita) {
        const QString chave = linha(colunaLinha).toString();
        // The document is held: its CT-e state, its date and the user's
        // right as they are now; then the total its stored values give.
        const Conhecimento doc = LerConhecimento(banco, chave);
        if (const QString fechado = RecusaConhecimentoFechado(doc.impresso, doc.selo); !fechado.isEmpty()) {
            if (!parcelas) throw db::Error(fechado);
            conferirParcelaFechada(banco, linha, escrita, fechado);
        }
        if (!PodeAlterarConhecimento(doc.emissao)) throw db::Error(direitos::MensagemSemPermissao);
        const std::optional<Currency> mostrado = totalMostrado ? totalMostrado(chave) : std::nullopt;
        if (!mostrado) return;
        const Currency gravado = baseGravada(banco, doc);
        if (gravado != *mostrado)
            throw db::Stale(QStringLiteral("Vendas: %1 total %2, mostrado %3")
                                .arg(chave, gravado.toPlainString(4), mostrado->toPlainString(4)));
    });
    return p;
}

}

std::shared_ptr<db::Parent> PaiDoConhecimento(db::Database& banco, const QString& colunaLinha,
                                              TotalMostrado totalMostrado)
{
    return paiDoConhecimento(banco, colunaLinha, std::move(totalMostrado), false);
}

void RegrasParcelasDoConhecimento(db::Database& banco, db::Dataset& car, db::Dataset& vendas,
                                  std::function<Currency()> totalMostrado)
{
    car.SetParent(paiDoConhecimento(
        banco, QStringLiteral("Chave"), [&vendas, totalMostrado](const QString& chave) -> std::optional<Currency> {
            // A document being edited is posted with its own instalments.
            if (!totalMostrado || vendas.state() != db::State::Browse || vendas.IsEmpty()
                || vendas.FieldByName(QStringLiteral("Chave")).AsString() != chave)
                return std::nullopt;
            return totalMostrado();
        }, true));
    auto campo = [](db::Dataset& ds, const char* nome) -> db::Field& { return ds.FieldByName(QLatin1String(nome)); };
    car.OnNewRecord = [&vendas, campo](db::Dataset& c) {
        campo(c, "Tipo").SetAsString(campo(vendas, "TpRecebimento").AsString());
    };
    car.BeforeEdit = [&vendas, campo](db::Dataset&) {
        const QDate emissao = campo(vendas, "Emissao").AsDate();
        if (!direitos::Tem(Direito::Cancelar) && emissao.isValid() && emissao < QDate::currentDate()) {
            ui::ShowMessage(direitos::MensagemSemPermissao);
            throw db::Abort{};
        }
    };
    car.BeforePost = [&banco, &vendas, campo](db::Dataset& c) {
        const Conhecimento doc = ConhecimentoDe(vendas);
        const QString payer = pagador(doc);
        auto vazio = [&](const char* nome) { return campo(c, nome).AsString().trimmed().isEmpty(); };
        if (vazio("Tipo")) campo(c, "Tipo").SetAsString(doc.tpRecebimento);
        if (campo(c, "VLOriginal").AsCurrency() == Currency()) campo(c, "VLOriginal").SetAsCurrency(campo(c, "Valor").AsCurrency());
        if (doc.emissao.isValid()) campo(c, "Emissao").SetAsDate(doc.emissao);
        if (vazio("Documento")) campo(c, "Documento").SetAsString(doc.documento);
        campo(c, "Cliente").SetAsString(payer);
        campo(c, "Valor2").SetAsCurrency(campo(c, "Valor").AsCurrency());
        campo(c, "Chave").SetAsString(doc.chave);
        campo(c, "Responsavel").SetAsString(UsuarioLogado());
        if (vazio("Portador")) {
            db::sql::Statement st =
                db::sql::exec(banco, QStringLiteral("SELECT Portador FROM Cad_Clientes WHERE Cliente = ?"), {payer});
            if (st->next() && !texto(st->value(0)).isEmpty()) campo(c, "Portador").SetAsString(st->value(0).toString());
        }
        campo(c, "Origem").SetAsString(QStringLiteral("0"));
        campo(c, "Criador").SetAsString(QStringLiteral("V"));
    };
    car.BeforeDelete = [&banco, campo](db::Dataset& c) {
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Chave3 FROM Caixa WHERE Chave2 = ? AND Chave3 = ?"),
            {campo(c, "Chave").AsString(), double(campo(c, "Chave2").AsInteger())});
        if (!st->next()) {
            db::sql::checkFetch(*st);
            return;
        }
        st->finish();
        ui::ShowMessage(MensagemParcelaNoCaixa);
        throw db::Abort{};
    };
}

void AlterarEmissaoMovimento(db::Database& banco, const QString& chave, const QDate& emissao)
{
    db::inTransaction(banco, [&] {
        db::sql::exec(banco, QStringLiteral("UPDATE Estoque SET Data = ? WHERE Chave1 = ?"),
                      {para(banco, FieldType::DateTime, inicioDoDia(emissao)), chave});
        car::AlterarDados(banco, car::Alcance::ParcelasDoDocumento(chave), {QStringLiteral("Emissao")},
                          {para(banco, FieldType::Date, emissao)});
    });
}

void AlterarDestinatarioMovimento(db::Database& banco, const QString& chave, const QString& destinatario,
                                  const QString& pagador)
{
    db::inTransaction(banco, [&] {
        // The parties of a document closed for its figures stay as its CT-e declares them.
        if (const std::optional<Guardado> guardado = lerGuardado(banco, chave)) {
            const Conhecimento& doc = guardado->doc;
            const QString fechado = RecusaConhecimentoFechado(doc.impresso, doc.selo);
            if (!fechado.isEmpty()
                && (destinatario.trimmed() != doc.cliente.trimmed() || pagador.trimmed() != sales::pagador(doc).trimmed()))
                throw db::Error(fechado);
        }
        db::sql::exec(banco, QStringLiteral("UPDATE Estoque SET Cliente = ? WHERE Chave1 = ?"), {destinatario, chave});
        car::AlterarDados(banco, car::Alcance::ParcelasDoDocumento(chave), {QStringLiteral("Cliente")}, {pagador});
    });
}

void RenomearMovimento(db::Database& banco, const QString& chave, const QString& novoDocumento)
{
    db::inTransaction(banco, [&] {
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Estoque SET Documento = ? WHERE Chave1 = ? AND Documento IS NOT NULL "
                                     "AND Documento <> ''"),
                      {novoDocumento, chave});
        QList<QPair<qlonglong, QString>> parcelas;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Chave2, Documento FROM CAReceber WHERE Chave = ? AND Criador = 'V'"), {chave});
            while (st->next())
                if (!texto(st->value(1)).isEmpty()) parcelas.append({st->value(0).toLongLong(), st->value(1).toString()});
            db::sql::checkFetch(*st);
        }
        // A closed título (at the bank, settled, sold: the títulos' own rule)
        // keeps the number it was sent, paid or sold under: the bank's
        // return, the receipt and the buyer find it by it.
        for (const auto& [id, antigo] : parcelas) {
            if (car::PrimeiroFechado(banco, car::Alcance::Titulo(id))) continue;
            car::AlterarTitulo(banco, id, {QStringLiteral("Documento")}, {RenomearTitulo(antigo, novoDocumento)});
        }
    });
}

// ---- numbering -----------------------------------------------------------------

ConhecimentoMostrado MostradoDe(db::Dataset& v, Currency base)
{
    ConhecimentoMostrado m;
    m.chave = v.FieldByName(QStringLiteral("Chave")).AsString();
    m.documento = v.FieldByName(QStringLiteral("Documento")).AsString();
    m.ativo = v.FieldByName(QStringLiteral("Cancelado")).IsNull();
    m.base = base;
    return m;
}


ConhecimentoMostrado MostradoDe(db::Database& banco, const QString& chave)
{
    const Conhecimento doc = LerConhecimento(banco, chave);
    return {doc.chave, doc.documento, doc.ativo(), baseGravada(banco, doc)};
}

void ConferirMostrado(db::Database& banco, const ConhecimentoMostrado& m)
{
    // Held until the action ends: no other workstation cancels, numbers or
    // posts it meanwhile.
    db::Expect(banco, QStringLiteral("Vendas")).equals(QStringLiteral("Chave"), m.chave).lock();
    const Conhecimento doc = LerConhecimento(banco, m.chave);
    if (doc.ativo() != m.ativo) throw db::Stale(QStringLiteral("Vendas: %1 %2").arg(m.chave, doc.ativo() ? u"ativo" : u"cancelado"));
    if (doc.documento != m.documento) throw db::Stale(QStringLiteral("Vendas: %1 numerado %2").arg(m.chave, doc.documento));
    const Currency base = baseGravada(banco, doc);
    if (base != m.base)
        throw db::Stale(QStringLiteral("Vendas: %1 base %2, mostrada %3").arg(m.chave, base.toPlainString(4), m.base.toPlainString(4)));
}

ResultadoNumeracao NumerarConhecimento(db::Database& banco, const QString& chave)
{
    ResultadoNumeracao r;
    db::inTransaction(banco, [&] {
        r = {};
        const Conhecimento doc = LerConhecimento(banco, chave);
        if (!doc.documento.isEmpty() && doc.documento != doc.chave) {
            r.documento = doc.documento;   // numbered once
            return;
        }
        // A document whose CT-e was authorised or sent keeps the number it
        // carries, even its key: the CT-e declares it.
        if (!RecusaConhecimentoFechado(doc.impresso, doc.selo).isEmpty()) {
            r.documento = doc.documento;
            return;
        }
        // A cancelled document takes no fiscal number.
        if (!doc.ativo()) throw db::Stale(QStringLiteral("Vendas: %1 cancelado").arg(chave));
        // The company counter is taken inside this transaction: two
        // workstations never share a number, and a failed numbering uses none.
        // A number can also be typed in "Documento": one another document
        // already holds in this series (whatever its zeros, cancelled or
        // not), or whose text any document holds, is passed over. A document
        // still showing its key as its number holds none.
        const bool contingencia = doc.contigenciaNFe == u"T";
        const int max = largura("Vendas", "Documento");
        const auto ocupado = [&](qlonglong n) {
            const QVariantList formas = core::FormasDoNumero(n, qMax(max, 6));
            QStringList marcas;
            for (qsizetype i = 0; i < formas.size(); ++i) marcas << QStringLiteral("?");
            db::sql::Statement st = db::sql::exec(
                banco,
                QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Chave <> ? AND (Documento = ? OR (Documento IN (%1) "
                               "AND Documento <> Chave AND %2))")
                    .arg(marcas.join(QStringLiteral(", ")),
                         contingencia ? QStringLiteral("ContigenciaNFe = 'T'")
                                      : QStringLiteral("(ContigenciaNFe IS NULL OR ContigenciaNFe <> 'T')")),
                QVariantList{chave, ZerosEsquerdaCurto(n, 6)} + formas);
            return st->next() && st->value(0).toLongLong() > 0;
        };
        const qlonglong numero =
            core::ProximoContadorEmpresa(banco, contingencia ? core::ContadorEmpresa::NFScan : core::ContadorEmpresa::CTE,
                                         core::TabelaEmpresa::Cad_Empresa, 1, -1, ocupado)
                .numero;
        r.documento = ZerosEsquerdaCurto(numero, 6);
        if (max > 0 && r.documento.size() > max)
            throw db::Error(QStringLiteral("O número %1 não cabe no documento.").arg(r.documento));
        db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET Documento = ? WHERE Chave = ?"), {r.documento, chave});
        RenomearMovimento(banco, chave, r.documento);
        r.lancamento = GravarLancamento(banco, chave);
    });
    return r;
}

std::optional<ResultadoNumeracao> EnumerarNF(db::Database& banco, const QString& chave)
{
    const Conhecimento doc = LerConhecimento(banco, chave);
    if (doc.devolucao == u"T"
        && ui::MessageDlg(PerguntaNFPropria, ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao})
               != ui::Botao::Sim)
        return std::nullopt;
    ResultadoNumeracao r = NumerarConhecimento(banco, chave);
    for (const QString& a : r.lancamento.avisos) ui::ShowMessage(a);
    return r;
}

// ---- cancellation --------------------------------------------------------------

QString CarimboResponsavel(const QDateTime& agora)
{
    return UsuarioLogado() + agora.toString(QStringLiteral(" (dd/MM/yy hh:mm)"));
}

std::optional<QString> RecusaCancelamento(db::Database& banco, const QString& chave)
{
    if (LerConhecimento(banco, chave).selo.trimmed() == u"Pendente") return MensagemCancelarCTeEnviado;
    // A CT-e the fiscal documents still hold (an open manifest carries it).
    if (IEmissaoCTe* e = EmissaoCTe())
        if (const QString recusa = e->RecusaCancelamento(banco, chave); !recusa.isEmpty()) return recusa;
    const std::optional<ParcelaBloqueada> b = PrimeiraParcelaBloqueada(banco, chave);
    if (!b) return std::nullopt;
    if (b->motivo == ParcelaBloqueada::Motivo::Caixa) return MensagemBaixadoNoCaixa;
    // What holds the título, as its rule names it (the bank, a settlement,
    // a buyer, a cheque in hand).
    return car::MensagemFechado(*b, QStringLiteral("cancelar"));
}

void Cancelamento(db::Database& banco, const QString& chave, const QString& motivo, OrigemCancelamento origem)
{
    const QString razao = motivo.trimmed();
    if (razao.isEmpty()) throw db::Error(QStringLiteral("Informe o motivo do cancelamento."));
    const int max = largura("Estoque", "Historico");
    if (max > 0 && razao.size() > max)
        throw db::Error(QStringLiteral("O motivo do cancelamento passa de %1 caracteres.").arg(max));
    db::inTransaction(banco, [&] {
        // The right of the user logged in now, whoever opened the window.
        acoes::Exigir(AcaoGuardada::CancelarConhecimento);
        // Still active, as the window showed it: cancelled once.
        db::Expect(banco, QStringLiteral("Vendas")).equals(QStringLiteral("Chave"), chave).isNull(QStringLiteral("Cancelado")).lock();
        if (const auto recusa = RecusaCancelamento(banco, chave)) throw db::Error(*recusa);
        if (origem == OrigemCancelamento::Documento && LerConhecimento(banco, chave).impresso.trimmed() == u"T")
            throw db::Error(MensagemCancelarCTeAutorizado);
        const QDateTime agora = QDateTime::currentDateTime();
        const QString carimbo = CarimboResponsavel(agora);
        const QVariant hoje = para(banco, FieldType::DateTime, inicioDoDia(agora.date()));
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Estoque SET Cancelado = 'T', Historico = ?, Data = ?, Responsavel = ? "
                                     "WHERE Chave1 = ? AND Tipo IN (?, ?)"),
                      QVariantList{razao, hoje, carimbo, chave} + tiposServico());
        db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Tipo IN (?, ?)"),
                      {chave, QStringLiteral("ProduçãoV"), QStringLiteral("ProduçãoM")});
        car::Cancelar(banco, car::Alcance::ParcelasDoDocumento(chave), carimbo);
        db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET Cancelado = ? WHERE Chave = ?"), {hoje, chave});
    });
}

DestinoCancelamento DestinoDoCancelamento(const QString& cte, const Conhecimento& doc)
{
    if (cte == u"Sim" && doc.er == u"T")
        return doc.impresso == u"T" ? DestinoCancelamento::CTeAutorizado : DestinoCancelamento::Cancelar;
    return doc.reciboNfe.trimmed().isEmpty() ? DestinoCancelamento::ErroCancelamento
                                             : DestinoCancelamento::ConfiguradaCTe;
}

bool CancelarVenda(db::Database& banco, const QString& chave, const QString& cte)
{
    // Cancelled by another workstation since the window read it: nothing to ask.
    if (!LerConhecimento(banco, chave).ativo()) throw db::Stale();
    if (const auto recusa = RecusaCancelamento(banco, chave)) {
        ui::ShowMessage(*recusa);
        return false;
    }
    if (!acoes::Verificar(AcaoGuardada::CancelarConhecimento)) return false;
    if (!ui::Confirmar(PerguntaCancelar)) return false;
    // A document whose CT-e was authorised is not deleted: it is cancelled
    // with its CT-e, below.
    if (!TemMovimento(banco, chave) && LerConhecimento(banco, chave).impresso.trimmed() != u"T") {
        ui::ShowMessage(MensagemSemMovimentacao);
        return ExcluirSemMovimento(banco, chave);
    }
    const int max = largura("Estoque", "Historico");
    QString motivo;
    while (motivo.isEmpty()) {
        const std::optional<QString> digitado = ui::InputBox(TituloMotivo, RotuloMotivo);
        if (!digitado) return false;
        motivo = digitado->trimmed();
        if (max > 0 && motivo.size() > max) {
            ui::ShowMessage(QStringLiteral("O motivo do cancelamento pode ter até %1 caracteres.").arg(max));
            motivo.clear();
        }
    }
    const Conhecimento doc = LerConhecimento(banco, chave);
    switch (DestinoDoCancelamento(cte, doc)) {
    case DestinoCancelamento::Cancelar: Cancelamento(banco, chave, motivo); return true;
    case DestinoCancelamento::CTeAutorizado:
        // The CT-e is cancelled with the tax authority first; the document
        // here only once the authority has accepted the event.
        if (IEmissaoCTe* emissao = EmissaoCTe()) {
            PedidoCTe p;
            p.banco = &banco;
            p.chave = chave;
            return emissao->CancelarAutorizado(p, motivo);
        }
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return false;
    case DestinoCancelamento::ErroCancelamento: ui::ShowMessage(MensagemErroCancelamento); return false;
    case DestinoCancelamento::ConfiguradaCTe: ui::ShowMessage(MensagemConfiguradaCTe); return false;
    }
    return false;
}

ResultadoLancamento EstornarCancelamento(db::Database& banco, const QString& chave)
{
    ResultadoLancamento r;
    db::inTransaction(banco, [&] {
        // Still cancelled, as the window showed it: reversed once.
        db::Expect(banco, QStringLiteral("Vendas")).equals(QStringLiteral("Chave"), chave).notNull(QStringLiteral("Cancelado")).lock();
        const Conhecimento doc = LerConhecimento(banco, chave);
        const QString carimbo = CarimboResponsavel();
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL, Data = ?, Responsavel = ? "
                                     "WHERE Chave1 = ? AND Tipo IN (?, ?)"),
                      QVariantList{para(banco, FieldType::DateTime, inicioDoDia(doc.emissao)), carimbo, chave}
                          + tiposServico());
        car::Reativar(banco, car::Alcance::ParcelasDoDocumento(chave), carimbo);
        db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET Cancelado = NULL WHERE Chave = ?"), {chave});
        r = GravarLancamento(banco, chave);
        core::RegistrarLogSeguranca(banco, QStringLiteral("Vendas"), doc.documento, OperacaoDescancelamento, QString());
    });
    return r;
}

bool EstornarVenda(db::Database& banco, const QString& chave, const QString& cte)
{
    if (perfil::Ativo(67)) return false;
    const Conhecimento doc = LerConhecimento(banco, chave);
    if (doc.ativo()) throw db::Stale();   // reversed by another workstation meanwhile
    if (cte != u"Não" && doc.er != u"F" && doc.impresso != u"F") return false;   // an authorised CT-e
    if (!ui::Confirmar(PerguntaEstornar)) return false;
    const ResultadoLancamento r = EstornarCancelamento(banco, chave);
    for (const QString& a : r.avisos) ui::ShowMessage(a);
    return true;
}

}
