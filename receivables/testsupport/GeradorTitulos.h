/*
 * Plans the whole run before writing a title: the requested size is divided into units of one kind
 * each, and the list of units is shuffled. Reference rows and clients go in first, in a
 * transaction of their own, since the titles refer to their codes. Each unit then fills a `Linha`
 * through the freight-document or counter-sale helper, and `gravar` inserts it and hands back the
 * key the database assigned. The random engine, the current document and the counters are shared
 * by the whole loop, so the order of calls decides the rows. The summary is counted during the
 * writing, which lets a test compare a list's totals with it.
 */
#pragma once
// Receivable titles of a mid-size carrier, generated for tests and
// benchmarks: clients (some with an account and a billing address), freight
// documents (some with a second client), and titles in every state the
// lists tell apart: open ones (pre-dated cheques, returned cheques, titles
// with the bank's number sent in a remittance, interest titles, counter-sale
// titles with and without a client, each counter sale with its takings row
// in `Faturamento`), sold, settled, settled with a future date, split ("PA"
// and its two "PN"), unified (three "UA" and the "UN") and cancelled.
// The same size and seed give the same rows. Header only: the tests of
// every subsystem and bench/ include it. The tables must exist (core,
// sales and receivables declarations).
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace receivablesteste {

// Only the open titles are sized directly; the other kinds are fractions of `titulos`, and plain
// settled titles take whatever remains. A caller that raises `abertos` therefore lowers the
// settled ones, not the sold or cancelled ones.
struct TamanhoGeracao {
    int clientes = 30000;
    int titulos = 500000;    // rows of `CAReceber` in all
    int abertos = 20000;     // of which open (neither settled, sold nor cancelled)
    unsigned semente = 31;
};

// What was written, by the state the lists read.
struct ResumoGeracao {
    // `documentos` counts rows of `Vendas` and `vendasBalcao` rows of `Faturamento`.
    int clientes = 0, documentos = 0, vendasBalcao = 0;
    // Every row inserted in `CAReceber`, so at the end it equals the size asked for. It is also
    // the sum of `abertos`, `vendidos`, `baixados`, `baixadosFuturo`, `consumidos` and
    // `cancelados`; the other counters overlap these and must not be added to them.
    int titulos = 0;
    int abertos = 0;             // open, of every kind below
    int chequesPre = 0;          // open pre-dated cheques (not "CD")
    int chequesDevolvidos = 0;   // open "CD" titles with a cheque number
    int enviadosBanco = 0;       // open, with nosso número and remittance date
    int juros = 0;               // open "JU"
    int balcao = 0;              // counter-sale titles (open and settled)
    int balcaoSemCliente = 0;
    int vendidos = 0;
    int baixados = 0;            // settled up to today, not "PA"/"UA" (the "PN" and "UN" included)
    int baixadosFuturo = 0;
    int consumidos = 0;          // "PA" and "UA"
    int cancelados = 0;
    Currency valorAberto;        // sum of `Valor` of the open titles
};

namespace gerador_detalhe {

// The kind of a unit, chosen before its rows exist. Cheques, interest, remittances and counter
// sales have no value here because they are picked inside `Aberto` and `Baixado` by a running
// number.
enum class Tipo { Aberto, Vendido, Futuro, Cancelado, Baixado, Parcial, Unificado };

// Pads with zeros on the left but never cuts: 42 at width 6 gives "000042", while a number of
// seven digits keeps all seven.
inline QString zeros(qint64 n, int largura) { return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')); }

}

// Fills the tables; `progresso` (may be empty) gets the titles written so
// far. Runs in transactions of a few thousand rows. Throws db::Error.
inline ResumoGeracao GerarTitulos(db::Database& banco, const TamanhoGeracao& t, const QDate& hoje,
                                  const std::function<void(int feitos, int total)>& progresso = {})
{
    using namespace gerador_detalhe;
    // Values are converted for the back-end in use before they are bound; the typed nulls are
    // built once here and reused for every row.
    const db::Backend b = banco.backend();
    auto data = [&](const QDate& d) { return db::sql::toDb(b, db::FieldType::Date, d); };
    // `Vendas` and `Faturamento` take the issue date as a date and time at midnight, whereas
    // `CAReceber` takes a plain date.
    auto dataHora = [&](const QDate& d) { return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0))); };
    auto dinheiro = [&](Currency c) { return db::sql::toDb(b, db::FieldType::Money, qlonglong(c.raw())); };
    const QVariant nuloTexto = db::sql::toDb(b, db::FieldType::Text, {});
    const QVariant nuloData = db::sql::toDb(b, db::FieldType::Date, {});
    const QVariant nuloInteiro = db::sql::toDb(b, db::FieldType::Integer, {});

    ResumoGeracao r;
    std::mt19937 rnd(t.semente);
    // Both ends are included. Each call draws from the shared engine, so adding, removing or
    // moving a call changes the values drawn after it for the same seed.
    auto entre = [&](int a, int z) { return std::uniform_int_distribution<int>(a, z)(rnd); };

    // The units of titles: one row each, a split three rows, a unification four.
    const int vendidos = t.titulos / 100, futuros = t.titulos / 200, cancelados = t.titulos / 100;
    const int parciais = t.titulos / 300, unificados = t.titulos / 800;
    // The remainder is what makes the rows add up exactly. With the defaults: 500000 − 20000 open
    // − 5000 sold − 2500 future − 5000 cancelled − 3 × 1666 − 4 × 625 = 460002 settled units.
    const int baixados = t.titulos - t.abertos - vendidos - futuros - cancelados - 3 * parciais - 4 * unificados;
    // Checked before anything is written. For 1000 titles the fixed shares take 10 + 5 + 10 + 9 +
    // 4 = 38 rows, so at most 962 may be open. At least one client is needed because `cliente`
    // divides by their number.
    if (baixados < 0 || t.abertos < 0 || t.clientes < 1)
        throw db::Error(QStringLiteral("Tamanho de geração impossível: títulos demais em aberto."));
    std::vector<Tipo> unidades;
    unidades.reserve(size_t(t.titulos));
    auto por = [&](Tipo k, int n) { unidades.insert(unidades.end(), size_t(n), k); };
    por(Tipo::Aberto, t.abertos);
    por(Tipo::Vendido, vendidos);
    por(Tipo::Futuro, futuros);
    por(Tipo::Cancelado, cancelados);
    por(Tipo::Baixado, baixados);
    por(Tipo::Parcial, parciais);
    por(Tipo::Unificado, unificados);
    // Mixes the kinds so that the five titles of one freight document can be in different states.
    // Without it the units would be written in blocks of one kind.
    std::shuffle(unidades.begin(), unidades.end(), rnd);

    // Takes an index from zero and wraps it, so any non-negative number names a client that
    // exists: with 30000 clients, index 29999 gives "30000" and index 30000 gives "00001" again.
    auto cliente = [&](int i) { return zeros(i % t.clientes + 1, 5); };

    {
        db::Transaction tr(banco);
        db::sql::exec(banco, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('01', 'BOLETO')"));
        db::sql::exec(banco, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('02', 'CARTAO')"));
        db::sql::exec(banco, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'CAIXA')"));
        db::sql::exec(banco, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('02', 'BANCO')"));
        db::sql::exec(banco, QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome) VALUES ('001', 'VENDEDOR UM')"));
        // The accounts the clients below carry (PlanoContas): a settlement posts to them.
        for (int conta = 0; conta < 97; ++conta)
            db::sql::exec(banco, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES (?, ?)"),
                          {QStringLiteral("1.01.%1").arg(conta, 3, 10, QLatin1Char('0')), QStringLiteral("CLIENTES %1").arg(conta)});
        const QString sqlCliente = QStringLiteral(
            "INSERT INTO Cad_Clientes (Cliente, Nome, Tipo, CGC, Portador, PlanoContas, Banco2, RefPessoal1, RefPessoal2, "
            "AG2, CC2, Taxa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < t.clientes; ++i) {
            // Every fifth client, starting with the first, has a billing address. Its street,
            // district, city, state and postcode go in `Banco2`, `RefPessoal1`, `RefPessoal2`,
            // `AG2` and `CC2`, in that order.
            const bool cobranca = i % 5 == 0;
            db::sql::exec(banco, sqlCliente,
                          {cliente(i), QStringLiteral("CLIENTE %1 LTDA").arg(i + 1), i % 4 ? QStringLiteral("J") : QStringLiteral("F"),
                           zeros(10000000 + i, 14), QStringLiteral("01"),
                           i % 3 == 0 ? QVariant(QStringLiteral("1.01.%1").arg(i % 97, 3, 10, QLatin1Char('0'))) : nuloTexto,
                           cobranca ? QVariant(QStringLiteral("RUA DA COBRANCA %1").arg(i)) : nuloTexto,
                           cobranca ? QVariant(QStringLiteral("CENTRO")) : nuloTexto, cobranca ? QVariant(QStringLiteral("CAMPINAS")) : nuloTexto,
                           cobranca ? QVariant(QStringLiteral("SP")) : nuloTexto, cobranca ? QVariant(QStringLiteral("13000-000")) : nuloTexto,
                           2.0});
            // No title exists yet, so the count stays at zero; the call only shows that the run is
            // advancing.
            if (progresso && i % 5000 == 0) progresso(0, t.titulos);
        }
        tr.commit();
        r.clientes = t.clientes;
    }

    // The 24 columns are bound by position, so their order must match the list in `gravar`.
    // `Chave2` is left out because the database assigns it.
    const QString sqlTitulo = QStringLiteral(
        "INSERT INTO CAReceber (Chave, Documento, Cliente, Emissao, Vencimento, Recebimento, Valor, Valor2, VLOriginal, "
        "Tipo, Portador, Origem, Criador, Cancelado, Cobranca, NossoNumero, Cheque, Banco, Agencia, PP, Unificado, "
        "DataVendaCredito, Responsavel, AuditoriaBaixa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)");
    const QString sqlVenda = QStringLiteral(
        "INSERT INTO Vendas (Chave, Documento, Cliente, Cliente2, Emissao, Vendedor, TpRecebimento) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString sqlFaturamento =
        QStringLiteral("INSERT INTO Faturamento (Chave, Cartao, Data, Faturador, Vendedor) VALUES (?, ?, ?, ?, ?)");
    const bool firebird = b == db::Backend::Firebird;
    // The new `Chave2` comes back as a result row on Firebird and through `lastInsertId`
    // elsewhere; `gravar` reads it accordingly.
    const QString sqlTituloComChave = firebird ? sqlTitulo + QStringLiteral(" RETURNING Chave2") : sqlTitulo;

    // One title row. Fields left at their defaults by the kind below.
    struct Linha {
        // The defaults describe an open title of a freight document. An empty client, creator,
        // bank number or cheque, an invalid settlement, remittance or credit-sale date, and a zero
        // `unificado` are written as NULL.
        QString chave, documento, cliente, origem = QStringLiteral("0"), criador = QStringLiteral("V");
        QString cancelado = QStringLiteral("F"), tipo = QStringLiteral("01"), nossoNumero, cheque;
        QDate emissao, vencimento, recebimento, cobranca, vendaCredito;
        Currency valor;
        qint64 unificado = 0;
    };
    // Inserts one row, counts it and returns its `Chave2`, or 0 if Firebird returns no row. Some
    // columns follow from others: a cheque number also fills the bank and branch, and a settlement
    // date also fills `AuditoriaBaixa`. The value goes unchanged into `Valor`, `Valor2` and
    // `VLOriginal`.
    auto gravar = [&](const Linha& l) -> qint64 {
        const QVariantList v{
            l.chave, l.documento, l.cliente.isEmpty() ? nuloTexto : QVariant(l.cliente), data(l.emissao),
            data(l.vencimento), l.recebimento.isValid() ? data(l.recebimento) : nuloData, dinheiro(l.valor),
            dinheiro(l.valor), dinheiro(l.valor), l.tipo, QStringLiteral("01"), l.origem,
            l.criador.isEmpty() ? nuloTexto : QVariant(l.criador), l.cancelado,
            l.cobranca.isValid() ? data(l.cobranca) : nuloData, l.nossoNumero.isEmpty() ? nuloTexto : QVariant(l.nossoNumero),
            l.cheque.isEmpty() ? nuloTexto : QVariant(l.cheque), l.cheque.isEmpty() ? nuloTexto : QVariant(QStringLiteral("001")),
            l.cheque.isEmpty() ? nuloTexto : QVariant(QStringLiteral("1234")), QStringLiteral("T"),
            l.unificado ? QVariant(l.unificado) : nuloInteiro, l.vendaCredito.isValid() ? data(l.vendaCredito) : nuloData,
            QStringLiteral("GERADOR"), l.recebimento.isValid() ? QVariant(QStringLiteral("GERADOR")) : nuloTexto};
        db::sql::Statement q = db::sql::exec(banco, sqlTituloComChave, v);
        ++r.titulos;
        if (firebird) return q->next() ? q->value(0).toLongLong() : 0;
        return q->lastInsertId().toLongLong();
    };

    // `noDocumento` starts at 5, a full document, so that the first call of `tituloDeDocumento`
    // opens one.
    int documento = 0, noDocumento = 5, balcao = 0;
    QString chaveDocumento, clienteDocumento;
    QDate emissaoDocumento;
    // The next title of a freight document: five titles a document.
    auto tituloDeDocumento = [&](Linha& l, const QDate& emissao) {
        // `emissao` is used only when a new document opens; the other four titles take the date
        // and client of the first, whatever their kind. Callers must therefore work from
        // `l.emissao` after the call, not from the date they passed.
        if (noDocumento == 5) {
            ++documento;
            noDocumento = 0;
            chaveDocumento = zeros(documento, 6);
            clienteDocumento = cliente(entre(0, t.clientes - 1));
            emissaoDocumento = emissao;
            // Every seventh document gets a second client, chosen from the document number without
            // a random draw.
            const bool segundo = documento % 7 == 0;
            db::sql::exec(banco, sqlVenda,
                          {chaveDocumento, chaveDocumento, clienteDocumento,
                           segundo ? QVariant(cliente(documento + 1)) : nuloTexto, dataHora(emissao), QStringLiteral("001"), QStringLiteral("01")});
            ++r.documentos;
        }
        ++noDocumento;
        l.chave = chaveDocumento;
        l.documento = chaveDocumento + QStringLiteral("P%1/5").arg(noDocumento);
        l.cliente = clienteDocumento;
        l.emissao = emissaoDocumento;
    };
    // A counter-sale title with its takings row.
    auto tituloDeBalcao = [&](Linha& l, const QDate& emissao) {
        ++balcao;
        // Counter-sale keys start at 600001 and document keys at 000001, so the two ranges stay
        // apart up to 600000 documents.
        l.chave = zeros(600000 + balcao, 6);
        l.documento = l.chave;
        l.origem = QStringLiteral("1");
        l.criador = QStringLiteral("P");
        l.tipo = QStringLiteral("02");
        l.emissao = emissao;
        // Every fifth counter sale has no client, which `gravar` writes as NULL.
        l.cliente = balcao % 5 == 0 ? QString() : cliente(entre(0, t.clientes - 1));
        db::sql::exec(banco, sqlFaturamento,
                      {l.chave, dinheiro(Currency::fromInt(entre(10, 500))), dataHora(emissao), QStringLiteral("02"), QStringLiteral("001")});
        ++r.vendasBalcao;
        ++r.balcao;
        if (l.cliente.isEmpty()) ++r.balcaoSemCliente;
    };
    auto valor = [&] { return Currency::fromCents(entre(1000, 500000)); };
    // Moves a date that is today or later back to yesterday. A settled title may share a document
    // opened by a recent open title, so its due date can lie ahead; without this it would count as
    // settled in the future.
    auto antesDeHoje = [&](QDate d) { return d < hoje ? d : hoje.addDays(-1); };

    int abertos = 0;
    size_t feitas = 0;
    while (feitas < unidades.size()) {
        db::Transaction tr(banco);
        // A batch holds up to 5000 units, and a unit is never divided between two transactions, so
        // a split or unification is committed whole. Batches already committed remain if a later
        // one throws.
        const size_t fim = std::min(unidades.size(), feitas + 5000);
        for (; feitas < fim; ++feitas) {
            const Tipo k = unidades[feitas];
            Linha l;
            l.valor = valor();
            switch (k) {
            case Tipo::Aberto: {
                // Numbers the open titles in the order written, so the amount of each variant
                // depends only on `abertos`, not on the seed. Of 20000, the last digit 3 gives
                // 2000 counter sales, 1 gives 2000 pre-dated cheques, and 2 or 6 give 4000 sent to
                // the bank; the remainders 5 and 7 of 50 give 400 returned cheques and 400
                // interest titles.
                const int n = abertos++;
                const QDate emissao = hoje.addDays(-entre(0, 60));
                if (n % 10 == 3) tituloDeBalcao(l, emissao);
                else tituloDeDocumento(l, emissao);
                l.vencimento = l.emissao.addDays(entre(0, 90));
                if (n % 10 == 1) {
                    l.cheque = zeros(n, 6);
                    ++r.chequesPre;
                } else if (n % 50 == 5) {
                    l.cheque = zeros(n, 6);
                    l.origem = QStringLiteral("CD");
                    l.criador = QStringLiteral("C");
                    ++r.chequesDevolvidos;
                } else if (n % 50 == 7) {
                    l.origem = QStringLiteral("JU");
                    l.criador.clear();
                    ++r.juros;
                } else if (n % 10 == 2 || n % 10 == 6) {
                    l.nossoNumero = zeros(n + 1, 11);
                    l.cobranca = hoje.addDays(-entre(0, 20));
                    ++r.enviadosBanco;
                }
                ++r.abertos;
                r.valorAberto += l.valor;
                gravar(l);
                break;
            }
            case Tipo::Vendido:
                tituloDeDocumento(l, hoje.addDays(-entre(10, 60)));
                // A sold title has no settlement date and falls due after today; the credit-sale
                // date is what sets it apart from an open one.
                l.vencimento = hoje.addDays(entre(1, 60));
                l.vendaCredito = hoje.addDays(-entre(1, 9));
                ++r.vendidos;
                gravar(l);
                break;
            case Tipo::Futuro:
                tituloDeDocumento(l, hoje.addDays(-entre(0, 30)));
                l.vencimento = hoje.addDays(entre(1, 30));
                // From tomorrow on, so that it never counts as settled today.
                l.recebimento = hoje.addDays(entre(1, 30));
                ++r.baixadosFuturo;
                gravar(l);
                break;
            case Tipo::Cancelado:
                tituloDeDocumento(l, hoje.addDays(-entre(0, 400)));
                l.vencimento = l.emissao.addDays(30);
                l.cancelado = QStringLiteral("T");
                ++r.cancelados;
                gravar(l);
                break;
            case Tipo::Baixado: {
                const QDate emissao = hoje.addDays(-entre(31, 1095));
                // Tests the position in the shuffled list, so the number of settled counter sales
                // varies with the seed, unlike that of the open ones.
                if (feitas % 10 == 4) tituloDeBalcao(l, emissao);
                else tituloDeDocumento(l, emissao);
                l.vencimento = l.emissao.addDays(30);
                l.recebimento = antesDeHoje(l.vencimento.addDays(entre(-5, 10)));
                ++r.baixados;
                gravar(l);
                break;
            }
            case Tipo::Parcial: {
                // The source settled by the split carries its own key; each
                // new title carries the source's.
                tituloDeDocumento(l, hoje.addDays(-entre(31, 700)));
                l.vencimento = l.emissao.addDays(30);
                l.recebimento = antesDeHoje(l.vencimento);
                l.origem = QStringLiteral("PA");
                const qint64 fonte = gravar(l);
                // The key is known only after the insert, so the source's reference to itself
                // needs a second statement.
                db::sql::exec(banco, QStringLiteral("UPDATE CAReceber SET Unificado = ? WHERE Chave2 = ?"), {fonte, fonte});
                // The copy keeps the source's client, dates and settlement, so both parts are
                // written as settled and counted in `baixados`.
                Linha pn = l;
                pn.origem = QStringLiteral("PN");
                pn.unificado = fonte;
                pn.valor = Currency::fromCents(l.valor.cents() / 2);
                pn.documento = l.documento.left(13) + QStringLiteral("-A");
                gravar(pn);
                // The second part is the rest, not another half, so an odd cent is not lost:
                // 100.01 becomes 50.00 and 50.01.
                pn.valor = l.valor - pn.valor;
                pn.documento = l.documento.left(13) + QStringLiteral("-B");
                gravar(pn);
                ++r.consumidos;
                r.baixados += 2;
                break;
            }
            case Tipo::Unificado: {
                // The group is the key of the last source; the sources and
                // the new title carry it.
                tituloDeDocumento(l, hoje.addDays(-entre(31, 700)));
                l.vencimento = l.emissao.addDays(30);
                l.recebimento = antesDeHoje(l.vencimento);
                l.origem = QStringLiteral("UA");
                Currency soma;
                qint64 ultimo = 0;
                QList<qint64> fontes;
                for (int i = 0; i < 3; ++i) {
                    // The second and third sources may come from other documents, so only the key,
                    // document number and value pass to `l`. Client and dates stay those of the
                    // first source, which gives the whole group one client.
                    if (i) {
                        Linha outra = l;
                        tituloDeDocumento(outra, l.emissao);
                        outra.cliente = l.cliente;
                        outra.vencimento = l.vencimento;
                        outra.recebimento = l.recebimento;
                        outra.origem = l.origem;
                        outra.valor = valor();
                        l.chave = outra.chave;
                        l.documento = outra.documento;
                        l.valor = outra.valor;
                    }
                    soma += l.valor;
                    ultimo = gravar(l);
                    fontes << ultimo;
                }
                // The group key exists only after the third insert, so all three sources are
                // updated afterwards, the last one with its own key.
                for (qint64 f : fontes)
                    db::sql::exec(banco, QStringLiteral("UPDATE CAReceber SET Unificado = ? WHERE Chave2 = ?"), {ultimo, f});
                // Starts from the last source and so keeps its `Chave`. Values of 10.00, 20.00 and
                // 30.00 give a new title of 60.00, written as settled like its sources.
                Linha un = l;
                un.origem = QStringLiteral("UN");
                un.valor = soma;
                un.unificado = ultimo;
                un.documento = l.documento.left(12) + QStringLiteral("-UN");
                gravar(un);
                r.consumidos += 3;
                r.baixados += 1;
                break;
            }
            }
        }
        tr.commit();
        // Reports rows, not units, so the last call gives the full size.
        if (progresso) progresso(r.titulos, t.titulos);
    }
    return r;
}

}
