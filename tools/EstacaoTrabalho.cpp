/*
 * Plays the part of a workstation against a freight and receivables database: it seeds the base
 * records, posts documents, settles open titles, settles others through a bank return file and
 * takes protocol numbers. VerificarInvariantes then reads the result back and lists what does not
 * agree. PrepararBanco comes first, because the other operations name the client, payment term and
 * accounts it inserts. Amounts and choices are drawn from the generator the caller passes in, and
 * failures surface as db::Error. Titles carry Criador 'V' when they belong to documents and 'R'
 * when made for a return, which keeps the two settlement paths on separate titles.
 */
#include "tools/EstacaoTrabalho.h"

#include "bankcollection/ContaCobranca.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Numeracao.h"
#include "core/Tabelas.h"
#include "core/Titulos.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/TabelasReceber.h"
#include "sales/DocumentoFrete.h"
#include "sales/DocumentoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QVariantMap>

namespace estacoes {

namespace {

// Both keys are inserted by PrepararBanco and then named by the documents and titles created
// later, so seed and use must share these constants.
const QString kCliente = QStringLiteral("00001");
const QString kFaturador = QStringLiteral("03");

// A value as the column's back-end stores it (dates, money...).
QVariant valorColunaEstacao(db::Database& banco, const QString& tabela, const QString& coluna, const QVariant& v)
{
    // An unknown table leaves t null and so c null as well, which makes a wrong table and a wrong
    // column end in the same error before any SQL is built.
    const db::TableDef* t = db::Schema::find(tabela);
    const db::ColumnDef* c = t ? t->column(coluna) : nullptr;
    if (!c) throw db::Error(QStringLiteral("Coluna desconhecida: %1.%2").arg(tabela, coluna));
    return db::sql::toDb(banco.backend(), c->type, db::sql::canonical(c->type, v));
}

// One row; names come from this file's fixed lists only.
void inserirEstacao(db::Database& banco, const QString& tabela, const QList<QPair<QString, QVariant>>& valores)
{
    // The three lists grow together, one entry per pair, so the nth marker always stands for the
    // nth column. Table and column names go into the SQL text itself; only the values are bound.
    QStringList colunas, marcas;
    QVariantList vals;
    for (const auto& [coluna, valor] : valores) {
        colunas << coluna;
        marcas << QStringLiteral("?");
        vals << valorColunaEstacao(banco, tabela, coluna, valor);
    }
    db::sql::exec(banco, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')),
                  vals);
}

// One title, through the titles' writer as the program writes them.
qint64 incluirTituloEstacao(db::Database& banco, const QList<QPair<QString, QVariant>>& valores)
{
    // Returns the key given by car::Incluir, which ProcessarRetorno needs as Chave2 to derive the
    // title's nosso número.
    QStringList colunas;
    QVariantList vals;
    for (const auto& [coluna, valor] : valores) {
        colunas << coluna;
        vals << valorColunaEstacao(banco, car::Tabela, coluna, valor);
    }
    return car::Incluir(banco, colunas, vals);
}

QVariant umValorEstacao(db::Database& banco, const QString& sql, const QVariantList& v = {})
{
    // Takes the first column of the first row, or a null QVariant when there is no row. An
    // aggregate or a one-row table suits it; further rows are ignored.
    db::sql::Statement q = db::sql::exec(banco, sql, v);
    const QVariant r = q->next() ? q->value(0) : QVariant();
    db::sql::checkFetch(*q);
    return r;
}

Currency dinheiroEstacao(db::Database& banco, const QVariant& v)
{
    // The stored form comes back as Currency's raw integer, which is why this uses fromRaw and not
    // fromCents, the call for amounts counted in cents.
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong());
}

// Pads on the left: 12345 with width 13 gives "0000000012345". A number longer than the width is
// not cut, so the caller must choose a width that holds it.
QString zerosEstacao(qint64 v, int largura) { return QStringLiteral("%1").arg(v, largura, 10, QLatin1Char('0')); }

// A fixed-width line with fields at 1-based positions.
QString linhaEstacao(int largura, const QList<QPair<int, QString>>& campos)
{
    QString l(largura, u' ');
    // Each text overwrites as many blanks as it has characters, so the length stays at largura
    // while every field ends inside the line. A field at 63 with eight characters fills indexes 62
    // to 69, the very span VerificarInvariantes reads back with mid(62, 8).
    for (const auto& [p, t] : campos) l.replace(p - 1, t.size(), t);
    return l;
}

// The Itaú CNAB 400 return of agency 0730, account 03511-0: one
// settlement (code 06) per title, paid in full.
struct TituloArquivo {
    // nn8 is the nosso número without its check digit, while the title in the database holds it
    // with the digit appended. documento repeats the title's own Documento.
    QString nn8, documento;
    Currency valor;
};
QByteArray arquivoItauEstacao(const QList<TituloArquivo>& titulos)
{
    // Builds a header, one line per title and a trailer, 400 characters each. The first character
    // tells them apart: 0, 1 and 9.
    const QString dia = DiaTrabalho.toString(QStringLiteral("ddMMyy"));
    QStringList l{linhaEstacao(400, {{1, QStringLiteral("02RETORNO01COBRANCA")},
                                     {27, QStringLiteral("0730000351100")},
                                     {77, QStringLiteral("341BANCO ITAU SA")}})};
    for (const TituloArquivo& t : titulos) {
        // Amounts are written in cents with no decimal separator: 123.45 becomes 12345 and then
        // "0000000012345". The same text fills the fields at 153 and 254.
        const QString centavos = zerosEstacao(t.valor.cents(), 13);
        l << linhaEstacao(400, {{1, QStringLiteral("1")},
                                {38, t.documento},
                                {63, t.nn8},
                                {109, QStringLiteral("06")},
                                {111, dia},
                                {147, dia},
                                {153, centavos},
                                {254, centavos},
                                {296, dia}});
    }
    l << linhaEstacao(400, {{1, QStringLiteral("9201341")}});
    // join only puts the line break between lines, so the last one gets its own. In a single-byte
    // code page a column position is also a byte position.
    return cp1252::encode(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Eight digits led by 1: banks compare nosso números without their leading
// zeros, so "00000077" would also name the title of "00000770".
constexpr qint64 kBaseNossoNumero = 10000000;
// Key 42 gives "10000042", and subtracting the base gives 42 again, which is how
// VerificarInvariantes finds the title. The way back holds for keys from 0 to 9999999; beyond that
// the remainder drops the higher digits.
QString nn8DoTitulo(qint64 chave2) { return QString::number(kBaseNossoNumero + chave2 % kBaseNossoNumero); }

}

void DeclararTabelas()
{
    // The flag lasts as long as the process, so PrepararBanco can call this again without
    // declaring anything twice. valorColunaEstacao looks its columns up in the schema, so a
    // process that works on an already prepared database needs this call before its first insert.
    static bool feito = false;
    if (feito) return;
    feito = true;
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    bankcollection::DeclararTabelas();
}

void PrepararBanco(db::Database& banco)
{
    // Declaring comes before creating, and both before the seed rows, whose values are converted
    // by column type. The rows are plain inserts with no test for existing ones, so this expects a
    // database not yet seeded.
    DeclararTabelas();
    core::CriarTabelas(banco);
    db::inTransaction(banco, [&] {
        // Three terms go with the three instalments the rest of the code expects: LancarDocumento
        // compares the count with ParcelasPorDocumento and VerificarInvariantes wants P1/3 to
        // P3/3. Adding or removing a term means changing those too.
        inserirEstacao(banco, QStringLiteral("Cad_Faturadores"),
                       {{QStringLiteral("Faturador"), kFaturador}, {QStringLiteral("Descricao"), QStringLiteral("TRES VEZES")},
                        {QStringLiteral("Prazo01"), 30}, {QStringLiteral("Prazo02"), 60}, {QStringLiteral("Prazo03"), 90}});
        // The client's Portador is ContaCaixa, the same account on which BaixarTitulosAbertos
        // looks for open titles.
        inserirEstacao(banco, QStringLiteral("Cad_Clientes"),
                       {{QStringLiteral("Cliente"), kCliente}, {QStringLiteral("Nome"), QStringLiteral("DESTINO LTDA")},
                        {QStringLiteral("Portador"), ContaCaixa}, {QStringLiteral("PlanoContas"), QStringLiteral("1.01.003")}});
        inserirEstacao(banco, QStringLiteral("Operacoes"),
                       {{QStringLiteral("Operacao"), ContaCaixa}, {QStringLiteral("Descricao"), QStringLiteral("Caixa")}});
        // The client's account and the freight service the documents name.
        inserirEstacao(banco, QStringLiteral("Despesas"),
                       {{QStringLiteral("Despesa"), QStringLiteral("1.01.003")}, {QStringLiteral("Descricao"), QStringLiteral("CLIENTES")}});
        inserirEstacao(banco, QStringLiteral("Cad_Produtos"),
                       {{QStringLiteral("Produto"), QStringLiteral("FRETE")}, {QStringLiteral("Descricao"), QStringLiteral("FRETE")},
                        {QStringLiteral("Servico"), QStringLiteral("T")}});
        // Agency, account and digit must match the header that arquivoItauEstacao writes at column
        // 27, since ProcessarRetorno stops when ConfereCabecalho finds that file and account
        // disagree.
        inserirEstacao(banco, QStringLiteral("Operacoes"),
                       {{QStringLiteral("Operacao"), ContaRetorno},
                        {QStringLiteral("Descricao"), QStringLiteral("Banco Itaú S.A.")},
                        {QStringLiteral("Agencia"), QStringLiteral("0730")},
                        {QStringLiteral("CC"), QStringLiteral("03511")},
                        {QStringLiteral("DGCC"), QStringLiteral("0")}});
    });
}

QString LancarDocumento(db::Database& banco, std::mt19937& sorte)
{
    // The weight falls between 50 and 549.
    const int peso = 50 + int(sorte() % 500);
    // The invoice value falls between 1000.00 and 1999.99: a draw ending in 12345 gives 1000 +
    // 123.45 = 1123.45.
    const double valorNF = 1000 + double(sorte() % 100000) / 100;
    QString chave;
    // Key, rows, posting and final number share one transaction. A failure at any step undoes them
    // together, which is what lets VerificarInvariantes demand as many documents as the counter
    // shows.
    db::inTransaction(banco, [&] {
        // The key as the document window takes it: the number last.
        chave = sales::ChaveNovoDocumento(banco);
        // ValorNF is not filled in here. VerificarInvariantes reads it later and takes a value
        // that is not above zero as the sign of a half-done posting.
        inserirEstacao(banco, QStringLiteral("Vendas"),
                       {{QStringLiteral("Chave"), chave},
                        {QStringLiteral("Documento"), chave},
                        {QStringLiteral("Cliente"), kCliente},
                        {QStringLiteral("FretePorConta"), QStringLiteral("Destinatário")},
                        {QStringLiteral("TpRecebimento"), kFaturador},
                        {QStringLiteral("UF"), QStringLiteral("T")},
                        {QStringLiteral("Emissao"), DiaTrabalho},
                        {QStringLiteral("ICMS"), 12},
                        {QStringLiteral("AdValorem"), 0.3},
                        {QStringLiteral("SecCat"), 10},
                        {QStringLiteral("Outros"), 5}});
        // The text is always 44 digits: the four fixed ones and a draw padded to 40. A draw has at
        // most ten digits, so the padding never falls short.
        inserirEstacao(banco, QStringLiteral("NFVenda"),
                       {{QStringLiteral("Chave"), chave},
                        {QStringLiteral("NF"), QStringLiteral("3526") + zerosEstacao(qint64(sorte()), 40)},
                        {QStringLiteral("Peso"), peso},
                        {QStringLiteral("Valor"), valorNF}});
        // This is the single service row per document that VerificarInvariantes counts by Tipo.
        // Product FRETE is the one PrepararBanco registered.
        inserirEstacao(banco, QStringLiteral("Estoque"),
                       {{QStringLiteral("Chave1"), chave},
                        {QStringLiteral("Tipo"), sales::TipoServicoFrete},
                        {QStringLiteral("Produto"), QStringLiteral("FRETE")},
                        {QStringLiteral("Quantidade"), -1},
                        {QStringLiteral("Preco"), 100},
                        {QStringLiteral("PCadastro"), 2},
                        {QStringLiteral("Semana"), 50},
                        {QStringLiteral("Cancelado"), QStringLiteral("F")},
                        {QStringLiteral("Data"), DiaTrabalho}});
        // The posting receives only the key, so the sale, invoice and stock rows have to be in
        // place before it.
        const sales::ResultadoLancamento r = sales::GravarLancamento(banco, chave);
        // Throwing inside the transaction discards the whole document, so one with a wrong number
        // of instalments is never left behind.
        if (r.parcelas != ParcelasPorDocumento)
            throw db::Error(QStringLiteral("O documento %1 ficou com %2 parcelas.").arg(chave).arg(r.parcelas));
        // The key may change here, so callers must use the returned one and not the key the rows
        // were first inserted with.
        chave = sales::NumerarNovoDocumento(banco, chave, true);
    });
    return chave;
}

int BaixarTitulosAbertos(db::Database& banco, std::mt19937& sorte, int quantos, const QString& documento)
{
    QList<qint64> titulos;
    Currency total;
    {
        // Without a document, 0 to 19 open titles are passed over, so different draws start at
        // different titles. When there are no more open titles than that, nothing is selected and
        // the result is 0.
        const int pular = documento.isEmpty() ? int(sorte() % 20) : 0;
        // A document's titles are found by its key: written "+column", the
        // account leads no plan, where SQLite, without statistics, would
        // prefer its two equalities with the state and read all its open titles.
        QString sql = (documento.isEmpty() ? QStringLiteral("SELECT Chave2, Valor FROM CAReceber WHERE Portador = ?")
                                           : QStringLiteral("SELECT Chave2, Valor FROM CAReceber WHERE +Portador = ?")) +
                      QStringLiteral(" AND Recebimento IS NULL AND Cancelado = 'F' AND Criador = 'V'");
        // The bound values follow the order of the markers: the account first, then the document
        // key if there is one.
        QVariantList v{ContaCaixa};
        if (!documento.isEmpty()) {
            sql += QStringLiteral(" AND Chave = ?");
            v << documento;
        }
        // The order is added last, after the optional condition, and makes the skipped titles the
        // ones with the lowest keys. The enclosing block ends the query before BaixarTitulos
        // starts writing.
        db::sql::Statement q = db::sql::exec(banco, sql + QStringLiteral(" ORDER BY Chave2"), v);
        int visto = 0;
        while (q->next() && titulos.size() < quantos) {
            // With pular at 3, the rows seen as 0, 1 and 2 are passed over and the fourth is the
            // first one taken. Skipped rows count neither towards quantos nor towards the total.
            if (visto++ < pular) continue;
            titulos << q->value(0).toLongLong();
            total += dinheiroEstacao(banco, q->value(1));
        }
        db::sql::checkFetch(*q);
    }
    if (titulos.isEmpty()) return 0;
    receivables::ParametrosBaixa p;
    p.dataBaixa = DiaTrabalho;
    p.operacao = ContaCaixa;
    p.documento = QStringLiteral("DEP");
    p.observacao = QStringLiteral("estação");
    // The payment is exactly the sum of the selected titles, so it covers all of them in full.
    p.valor = total;
    p.imprimirComprovante = true;
    receivables::OpcoesBaixa o;
    o.hoje = DiaTrabalho;
    // The selection above opens no transaction of its own, so the answer is the count
    // BaixarTitulos reports, not the size of the list.
    return receivables::BaixarTitulos(banco, titulos, p, o).baixados;
}

QString ProcessarRetorno(db::Database& banco, const QString& pasta, std::mt19937& sorte, int quantos)
{
    // The titles the bank will settle: on the collection account, nosso
    // número of eight digits and its check digit.
    QList<TituloArquivo> titulos;
    // The titles are committed before the file exists. Stopping after this point leaves open
    // titles and perhaps an unapplied file, a state VerificarInvariantes accepts. quantos must be
    // at least 1, because the file name uses the first and last title.
    db::inTransaction(banco, [&] {
        // The list lives outside the lambda, so clearing it keeps entries from an earlier run of
        // the body out of the file.
        titulos.clear();
        for (int i = 0; i < quantos; ++i) {
            // Values run from 10.00 to 909.99, that is 1000 to 90999 cents.
            const Currency valor = Currency::fromCents(1000 + qint64(sorte() % 90000));
            // Criador 'R' keeps these titles away from BaixarTitulosAbertos and from the
            // instalment count of VerificarInvariantes, which both ask for 'V'.
            const qint64 chave2 = incluirTituloEstacao(
                banco,
                {{QStringLiteral("Chave"), QStringLiteral("RET")},
                 {QStringLiteral("Cliente"), kCliente},
                 {QStringLiteral("Documento"), QStringLiteral("R")},
                 {QStringLiteral("Emissao"), DiaTrabalho.addDays(-30)},
                 {QStringLiteral("Vencimento"), DiaTrabalho},
                 {QStringLiteral("Valor"), valor.toDouble()},
                 {QStringLiteral("Valor2"), valor.toDouble()},
                 {QStringLiteral("Portador"), ContaRetorno},
                 {QStringLiteral("Cobranca"), DiaTrabalho.addDays(-29)},
                 {QStringLiteral("Cancelado"), QStringLiteral("F")},
                 {QStringLiteral("Criador"), QStringLiteral("R")}});
            const QString nn8 = nn8DoTitulo(chave2);
            const QString documento = QStringLiteral("R%1").arg(chave2);
            // Both fields derive from the key, which is known only after the insert, hence this
            // second write. Key 42 gets nosso número "100000420" and Documento "R42"; the leading
            // R also keeps these settlements out of the voucher count.
            car::AlterarTitulo(banco, chave2, {QStringLiteral("NossoNumero"), QStringLiteral("Documento")},
                               {nn8 + QStringLiteral("0"), documento});
            titulos << TituloArquivo{nn8, documento, valor};
        }
    });

    // The file, whole on disk before anything reads it.
    const QByteArray bytes = arquivoItauEstacao(titulos);
    // Titles 42 to 44 give ret-10000042-10000044.ret. The name follows the keys, so later titles
    // of the same database get another file.
    const QString arquivo =
        QDir(pasta).filePath(QStringLiteral("ret-%1-%2.ret").arg(titulos.first().nn8, titulos.last().nn8));
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and puts it under the final name only on commit, so an
    // interruption cannot leave a partial .ret file in the folder.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar %1.").arg(arquivo));

    using namespace retorno;
    ContextoRetorno c;
    c.janela = JanelaCobranca::Receber;
    c.hoje = DiaTrabalho;
    QString erro;
    const std::optional<ContaCobranca> conta = LerContaCobranca(banco.connection(), ContaRetorno, &erro);
    if (!conta) throw db::Error(erro);
    c.conta = *conta;
    c.familia = FamiliaDaConta(c.conta, c.janela);
    // The lines come from the same bytes that were saved and that are hashed below, so what is
    // applied and what is on disk cannot differ.
    const QList<LinhaArquivo> linhas = LinhasDoArquivo(bytes);
    if (!ConfereCabecalho(linhas, c.conta, c.familia)) throw db::Error(MensagemNaoCorresponde);
    c.nomeArquivo = QFileInfo(arquivo).fileName();
    // VerificarInvariantes hashes each file in the folder and looks for this same hexadecimal text
    // in RetornosProcessados, so both sides must keep algorithm and format.
    c.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    const QList<OcorrenciaRetorno> registros = LerOcorrencias(linhas, c.conta, c.familia, c.janela, false, c.hoje);
    const PlanoRetorno plano = Preparar(banco, c, registros, [](const QString&) {});
    // A refused plan stops before Aplicar. The file stays in the folder and must then count as not
    // applied.
    if (!plano.recusa.isEmpty()) throw db::Error(plano.recusa);
    Aplicar(banco, c, plano);
    return arquivo;
}

QString TomarNumero(db::Database& banco)
{
    QString n;
    // The number is drawn in a transaction of its own, and is returned only after that has ended.
    db::inTransaction(banco, [&] {
        n = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("ProtocoloOperFinanceira"));
    });
    return n;
}

QStringList VerificarInvariantes(db::Database& banco, const QString& pastaRetornos)
{
    // Every reading in one snapshot: a commit the server finishes for a
    // killed client while the check runs must not show half of itself.
    db::Transaction instantaneo(banco);
    // Every broken rule adds a message and the check goes on, so one call reports all it finds; an
    // empty list means all the rules below held.
    QStringList v;
    const db::Backend b = banco.backend();

    // Documents whole: the stock row, the NF-e row, the posted totals and
    // every instalment, P1/3 to P3/3, summing to the same amount.
    QSet<QString> chaves;
    qint64 maiorChave = 0;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave, ValorNF FROM Vendas"));
        while (q->next()) {
            const QString chave = q->value(0).toString();
            // The set keeps one copy of a repeated key, so the repetition has to be reported while
            // reading.
            if (chaves.contains(chave)) v << QStringLiteral("documento %1 repetido").arg(chave);
            chaves.insert(chave);
            maiorChave = qMax(maiorChave, chave.toLongLong());
            if (dinheiroEstacao(banco, q->value(1)) <= Currency())
                v << QStringLiteral("documento %1 sem o valor das NF-e (lançamento pela metade)").arg(chave);
        }
        db::sql::checkFetch(*q);
    }
    QHash<QString, int> estoque, nfe, parcelas;
    QHash<QString, QSet<QString>> sufixos;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave1 FROM Estoque WHERE Tipo = ?"),
                                             {sales::TipoServicoFrete});
        while (q->next()) ++estoque[q->value(0).toString()];
        db::sql::checkFetch(*q);
    }
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave FROM NFVenda"));
        while (q->next()) ++nfe[q->value(0).toString()];
        db::sql::checkFetch(*q);
    }
    {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Chave, Documento FROM CAReceber WHERE Criador = 'V'"));
        while (q->next()) {
            const QString chave = q->value(0).toString();
            ++parcelas[chave];
            // Cutting off the key leaves the instalment mark: for key "123", "123P1/3" gives
            // "P1/3".
            sufixos[chave].insert(q->value(1).toString().mid(chave.size()));
        }
        db::sql::checkFetch(*q);
    }
    const QSet<QString> esperados{QStringLiteral("P1/3"), QStringLiteral("P2/3"), QStringLiteral("P3/3")};
    for (const QString& chave : chaves) {
        // value() gives 0 for a key with no rows, so a missing row is reported just like a
        // duplicate one.
        if (estoque.value(chave) != 1) v << QStringLiteral("documento %1 com %2 linhas de serviço").arg(chave).arg(estoque.value(chave));
        if (nfe.value(chave) != 1) v << QStringLiteral("documento %1 com %2 NF-e").arg(chave).arg(nfe.value(chave));
        // Count and set are both needed. P1/3, P1/3, P3/3 has the right count but the wrong set;
        // P1/3, P2/3, P3/3, P3/3 has the right set but four rows.
        if (parcelas.value(chave) != ParcelasPorDocumento || sufixos.value(chave) != esperados)
            v << QStringLiteral("documento %1 com %2 parcelas").arg(chave).arg(parcelas.value(chave));
    }
    // The loop above starts from the documents; these two start from the rows, to find those whose
    // document does not exist.
    for (auto i = estoque.begin(); i != estoque.end(); ++i)
        if (!chaves.contains(i.key())) v << QStringLiteral("linha de serviço sem documento: %1").arg(i.key());
    for (auto i = parcelas.begin(); i != parcelas.end(); ++i)
        if (!chaves.contains(i.key())) v << QStringLiteral("parcelas sem documento: %1").arg(i.key());

    // Counters ahead of every key issued; a voucher number for every settlement.
    const qint64 contadorVendas =
        umValorEstacao(banco, QStringLiteral("SELECT Vendas FROM Numeracao WHERE Registro = 1")).toString().toLongLong();
    // With highest key 8, a counter at 7 is behind. A counter at 8 with only 7 documents passes
    // this test and is caught by the next as a skipped number.
    if (contadorVendas < maiorChave)
        v << QStringLiteral("contador de documentos (%1) atrás da maior chave (%2)").arg(contadorVendas).arg(maiorChave);
    // Document keys have no gaps: a posting that failed gave its key back.
    else if (contadorVendas != qint64(chaves.size()))
        v << QStringLiteral("contador de documentos em %1 com %2 documentos: número pulado").arg(contadorVendas).arg(chaves.size());
    // The counter may exceed the settlements but not fall below them: 5 numbers for 4 settlements
    // pass, 3 for 4 are reported.
    const qint64 comprovantes =
        umValorEstacao(banco, QStringLiteral("SELECT ComprovanteBaixaCAR FROM Numeracao WHERE Registro = 1"))
            .toString()
            .toLongLong();
    // The window's settlements log once each; the return logs each title
    // (documents "R..."), without a voucher.
    const qint64 baixas = umValorEstacao(banco, QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'CAR' "
                                                               "AND Operacao = 'Baixando' AND Documento NOT LIKE 'R%'"))
                              .toLongLong();
    // A voucher number may be spent by a settlement that then failed, never shared.
    if (comprovantes < baixas)
        v << QStringLiteral("%1 comprovantes de baixa para %2 baixas").arg(comprovantes).arg(baixas);

    // Cash rows only for settled titles, one per settled title.
    QHash<qint64, bool> baixado;   // Chave2 -> settled
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave2, Recebimento FROM CAReceber"));
        while (q->next()) baixado.insert(q->value(0).toLongLong(), !q->value(1).isNull());
        db::sql::checkFetch(*q);
    }
    QHash<qint64, int> linhasCaixa;
    {
        db::sql::Statement q =
            db::sql::exec(banco, QStringLiteral("SELECT Chave3 FROM Caixa WHERE Chave3 IS NOT NULL AND Origem = 'CAR'"));
        while (q->next()) ++linhasCaixa[q->value(0).toLongLong()];
        db::sql::checkFetch(*q);
    }
    for (auto i = linhasCaixa.begin(); i != linhasCaixa.end(); ++i) {
        // value() is false for an unknown key too, so a cash row naming a title that does not
        // exist is reported along with those of open titles.
        if (!baixado.value(i.key())) v << QStringLiteral("caixa de um título não baixado: %1").arg(i.key());
        else if (i.value() != 1) v << QStringLiteral("título %1 com %2 linhas de caixa").arg(i.key()).arg(i.value());
    }
    for (auto i = baixado.begin(); i != baixado.end(); ++i)
        if (i.value() && !linhasCaixa.contains(i.key())) v << QStringLiteral("título %1 baixado sem caixa").arg(i.key());

    // Return files: applied whole or not at all.
    QSet<QString> processados;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT SHA256 FROM RetornosProcessados WHERE Operacao = ?"),
                                             {ContaRetorno});
        while (q->next()) processados.insert(q->value(0).toString());
        db::sql::checkFetch(*q);
    }
    // The folder is read outside the database snapshot. A file saved meanwhile does no harm: its
    // hash is not in processados and its titles do not appear as settled, so it passes as not
    // applied.
    const QFileInfoList arquivos = QDir(pastaRetornos).entryInfoList({QStringLiteral("*.ret")}, QDir::Files);
    int aplicados = 0;
    for (const QFileInfo& fi : arquivos) {
        QFile f(fi.filePath());
        // A file that cannot be opened is not judged by its titles, but if it had been applied,
        // the totals compared at the end will differ.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.readAll();
        const bool aplicado = processados.contains(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        aplicados += aplicado;
        int baixadosArquivo = 0, nomeados = 0;
        for (const QString& linha : cp1252::decode(bytes).split(QStringLiteral("\r\n"))) {
            // Only title lines start with 1; this leaves out the header, the trailer and the empty
            // text after the last line break. The length test ensures that the eight digits read
            // below are all there.
            if (!linha.startsWith(u'1') || linha.size() < 70) continue;
            ++nomeados;
            const qint64 chave2 = linha.mid(62, 8).toLongLong() - kBaseNossoNumero;
            // Adds 1 for a settled title and 0 for an open or unknown one.
            baixadosArquivo += baixado.value(chave2);
        }
        // For a file with 3 titles, an applied one must show 3 settled and an unapplied one 0;
        // anything between means it was applied in part.
        if (aplicado ? baixadosArquivo != nomeados : baixadosArquivo != 0)
            v << QStringLiteral("retorno %1 %2 com %3 de %4 títulos baixados")
                     .arg(fi.fileName(), aplicado ? QStringLiteral("aplicado") : QStringLiteral("não aplicado"))
                     .arg(baixadosArquivo)
                     .arg(nomeados);
    }
    // Each recorded hash needs its file, so the folder must hold every return applied to this
    // database. Removing an applied file, or keeping two with equal contents, also shows up here.
    if (aplicados != processados.size())
        v << QStringLiteral("%1 retornos registrados, %2 arquivos aplicados").arg(processados.size()).arg(aplicados);
    Q_UNUSED(b);
    return v;
}

}
