// The register of entries over one generated year: 20,000 purchases with
// 100,000 lines, 60,000 sale documents (returns and CIF freight among them)
// and 5,000 warehouse entries, on SQLite. BM_Registro* rebuilds the register
// of a month or of the year under a run of its own and prepares the printout
// to PDF; its floor BM_Floor* runs the same source SELECTs reading every
// row, inserts as many rows with one plain prepared statement and writes the
// same number of lines, cell by cell, with QPdfWriter. Targets: a month within seconds, the
// year within a minute, at most twice the floor.
#include "core/Tabelas.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/RegistroEntrada.h"
#include "fiscal/URel_RegistroEntrada.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "PisoRelatorio.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

db::Database* banco = nullptr;
QTemporaryDir* pastaBench = nullptr;
const QDate inicioAno(2025, 1, 1);

void inserirBench(db::Database& d, const QString& sql, const QVariantList& v)
{
    db::sql::exec(d, sql, v);
}

void gerar(db::Database& d)
{
    const db::Backend b = d.backend();
    // The modulo keeps any offset inside 2025: day 364 is 31 December and day 365 is 1 January
    // again.
    const auto data = [&](int dia) {
        return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicioAno.addDays(dia % 365), QTime(0, 0)));
    };
    db::Transaction t(d);
    // Keys run from 00000 to 00049. Purchases pick theirs with i % 50, while 00001 is named
    // outright as the carrier and 00002 as the supplier of the warehouse entries, so the range has
    // to include both.
    for (int i = 0; i < 50; ++i)
        inserirBench(d, QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, UF) VALUES (?, ?, 'SP')"),
                     {QString::number(i).rightJustified(5, u'0'), QStringLiteral("FORNECEDOR %1").arg(i)});
    for (int i = 0; i < 200; ++i)
        inserirBench(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF) VALUES (?, ?, 'MG')"),
                     {QString::number(i).rightJustified(5, u'0'), QStringLiteral("CLIENTE %1").arg(i)});
    // The position in this list sets the key: 1.102 gets 01, 3.101 gets 02, 1.202 gets 03 and
    // 1.353 gets 04. Rows below name these keys as text, returns 03 and freight 04, so a new code
    // belongs at the end.
    const QStringList cfops{QStringLiteral("1.102"), QStringLiteral("3.101"), QStringLiteral("1.202"), QStringLiteral("1.353")};
    for (int i = 0; i < cfops.size(); ++i)
        inserirBench(d, QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES (?, ?, ?)"),
                     {QStringLiteral("0%1").arg(i + 1), cfops[i], QStringLiteral("Natureza %1").arg(i)});
    for (int i = 0; i < 500; ++i)
        inserirBench(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, IncentivoFiscal, Servico) VALUES (?, ?, 'F')"),
                     {QStringLiteral("P%1").arg(i), i % 3 == 0 ? QStringLiteral("T") : QStringLiteral("F")});
    // Eleven values are bound and Desconto is fixed at 0. Purchases and returns share this text,
    // so a change to its columns must be made in both value lists.
    const QString estoque = QStringLiteral(
        "INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, PP, Desconto, ICMS, IPI, ST, CFOP, Semana, ReducaoBaseICMS) "
        "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)");
    // Integer division puts 55 purchases on a day, and number 19,999 falls on day 363, 30
    // December. June, days 151 to 180, gets 1,650 of them with 8,250 lines.
    for (int i = 0; i < 20000; ++i) {
        const QString chave = QStringLiteral("C%1").arg(i);
        inserirBench(d, QStringLiteral("INSERT INTO Compras (Chave, Fornecedor, Documento, SerieNF, Emissao, ER, II, "
                                       "DespesasAcessorias, ICMSubs, CFOP, Frete, Transportador, ICMSTransportador, "
                                       "CFOPTranportador, DataFrete, Especie) VALUES (?, ?, ?, '1', ?, 'T', ?, 10, 5, "
                                       "'01', ?, '00001', 12, '04', ?, ?)"),
                     {chave, QString::number(i % 50).rightJustified(5, u'0'), QString::number(100000 + i), data(i / 55),
                      i % 10 == 0 ? 50.0 : 0.0, i % 4 == 0 ? QStringLiteral("FOB") : QStringLiteral("CIF"), data(i / 55),
                      QStringLiteral("CT%1").arg(i)});
        for (int k = 0; k < 5; ++k)
            inserirBench(d, estoque,
                         {chave, QStringLiteral("Entrada"), QStringLiteral("P%1").arg((i * 5 + k) % 500), 1.0 + k,
                          10.0 + (i % 90), k % 2 == 0 ? 18.0 : 12.0, k == 0 ? 10.0 : 0.0,
                          k % 3 == 0 ? QStringLiteral("060") : QStringLiteral("000"),
                          QStringLiteral("0%1").arg(k % 2 + 1), 0.5, k == 4 ? QVariant(20.0) : QVariant()});
    }
    // At 165 documents a day the last one falls on day 363. Its freight is dated one day later,
    // day 364, so the modulo never takes a freight date back to January.
    for (int i = 0; i < 60000; ++i) {
        const QString chave = QStringLiteral("V%1").arg(i);
        // One sale in twenty is a return, 3,000 in all. CIF follows i % 7 on its own, so the two
        // overlap: sale 140 is both, sale 20 is a return with FOB and sale 7 is a CIF sale that is
        // no return.
        const bool devolucao = i % 20 == 0;
        inserirBench(d, QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Emissao, Devolucao, ER, Frete, "
                                       "ValorFrete, DataFrete, Conhecimento, Transportador, ICMSTransportador, "
                                       "CFOPTransportador, DescontoValor, DescontoPer) VALUES (?, ?, ?, ?, ?, 'T', ?, ?, ?, ?, "
                                       "'00001', 12, '04', 0, 0)"),
                     {chave, QString::number(200000 + i), QString::number(i % 200).rightJustified(5, u'0'), data(i / 165),
                      devolucao ? QStringLiteral("T") : QStringLiteral("F"), i % 7 == 0 ? QStringLiteral("CIF") : QStringLiteral("FOB"),
                      30.0, data(i / 165 + 1), QStringLiteral("CV%1").arg(i)});
        // Just the returns get a stock line, with a positive quantity of 2 and CFOP key 03, which
        // is 1.202. The other 57,000 sales are headers without lines.
        if (devolucao)
            inserirBench(d, estoque,
                         {chave, QStringLiteral("Saída2"), QStringLiteral("P%1").arg(i % 500), 2.0, 50.0, 12.0, 0.0,
                          QStringLiteral("000"), QStringLiteral("03"), 0.0, QVariant()});
    }
    inserirBench(d, QStringLiteral("INSERT INTO ProdutosAlmoxarifado (Produto, ReducaoBase) VALUES ('LUVA', 10)"), {});
    // At 14 entries a day, number 4,999 falls on day 357, 24 December. Even numbers carry a
    // freight of 15 and odd ones 0. Each entry has a single line, for the LUVA product inserted
    // just above.
    for (int i = 0; i < 5000; ++i) {
        const QString chave = QStringLiteral("A%1").arg(i);
        inserirBench(d, QStringLiteral("INSERT INTO EntradaAlmoxarifado (Chave, Fornecedor, Documento, Chegada, ER, Frete, "
                                       "Transportador, ICMSTransportador, CFOPTransportador, DocTransportador, "
                                       "DespesasAcessorias, DescontoPer, DescontoValor) VALUES (?, '00002', ?, ?, 'T', ?, "
                                       "'00001', 12, '04', ?, 5, 1, 2)"),
                     {chave, QString::number(300000 + i), data(i / 14), i % 2 == 0 ? 15.0 : 0.0, QStringLiteral("CA%1").arg(i)});
        inserirBench(d, QStringLiteral("INSERT INTO EstoqueAlmoxarifado (Chave1, Tipo, Produto, Quantidade, Preco, ICMS, IPI, CFOP) "
                                       "VALUES (?, 'Entrada', 'LUVA', 3, 20, 18, 5, '01')"),
                     {chave});
    }
    t.commit();
}

// The register and its floor both take their dates from here, which keeps them on the same period.
// Fields other than the two dates keep their defaults.
fiscal::OpcoesRegistro periodo(bool ano)
{
    fiscal::OpcoesRegistro o;
    o.inicio = ano ? inicioAno : QDate(2025, 6, 1);
    o.fim = ano ? QDate(2025, 12, 31) : QDate(2025, 6, 30);
    return o;
}

void BM_Registro(benchmark::State& state, bool ano)
{
    const fiscal::OpcoesRegistro o = periodo(ano);
    size_t linhas = 0;
    for (auto _ : state) {
        // Each pass opens a run of its own. The rows are written under its id, and the report is
        // given that id to find them, so Gravar has to come before the report is built.
        fiscal::ExecucaoLivro execucao(*banco);
        execucao.Gravar(fiscal::GerarRegistroEntrada(*banco, o));
        fiscal::TFRel_RegistroEntrada rel(*banco, report::DadosEmpresa{QStringLiteral("EMPRESA")}, execucao.Id(),
                                          fiscal::RotuloRegistro::Nenhum);
        linhas = size_t(rel.Linhas.rowCount());
        if (!rel.exportPdf(pastaBench->filePath(QStringLiteral("registro.pdf")))) state.SkipWithError("pdf");
    }
    state.counters["linhas"] = double(linhas);
}

void BM_Floor(benchmark::State& state, bool ano)
{
    const fiscal::OpcoesRegistro o = periodo(ano);
    const db::Backend b = banco->backend();
    // Every SELECT in the list below gets these two values at positions 0 and 1. One added to the
    // list must therefore take the start date first, the end date second, and nothing else.
    const QVariantList p{db::sql::toDb(b, db::FieldType::DateTime, QDateTime(o.inicio, QTime(0, 0))),
                         db::sql::toDb(b, db::FieldType::DateTime, QDateTime(o.fim, QTime(0, 0)))};
    const QStringList fontes{fiscal::SQLTotalCompras(false), fiscal::SQLTotalCompras(true),
                             fiscal::SQLCompras(fiscal::TipoRegistro::Completo), fiscal::SQLFreteCompras(),
                             fiscal::SQLAlmoxarifado(), fiscal::SQLDevolucoes(), fiscal::SQLFreteVendas(),
                             fiscal::SQLFreteAlmoxarifado()};
    for (auto _ : state) {
        int n = 0;
        for (const QString& s : fontes) {
            QSqlQuery q(banco->connection());
            // This has to be set before the query executes. The rows are then read in one
            // direction, so earlier ones need not be kept.
            q.setForwardOnly(true);
            q.prepare(s);
            q.bindValue(0, p[0]);
            q.bindValue(1, p[1]);
            q.exec();
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(0));
                // The total over the eight SELECTs sets both the number of rows inserted and the
                // number of lines painted below.
                ++n;
            }
        }
        {
            // One commit closes all n inserts; with a commit for each, the floor would mostly
            // measure commits.
            db::Transaction t(*banco);
            QSqlQuery q(banco->connection());
            q.prepare(QStringLiteral("INSERT INTO LivroFiscal (Execucao, Documento, Valor, ICMS) VALUES ('piso', ?, ?, ?)"));
            for (int i = 0; i < n; ++i) {
                q.bindValue(0, QString::number(i));
                q.bindValue(1, 10.5);
                q.bindValue(2, 1.5);
                q.exec();
            }
            t.commit();
        }
        // Each line as its 17 cells, each in its column.
        static const QStringList celulas{QStringLiteral("01/06/2025"), QStringLiteral("NF"), QStringLiteral("1"),
                                         QString(), QStringLiteral("FORNECEDOR 1"), QStringLiteral("11.111.111/0001-11"),
                                         QStringLiteral("123456789"), QStringLiteral("000"), QStringLiteral("SP"),
                                         QStringLiteral("1.102"), QStringLiteral("1.000,00"), QStringLiteral("1.000,00"),
                                         QStringLiteral("18,00"), QStringLiteral("180,00"), QStringLiteral("0"),
                                         QStringLiteral("0,00"), QStringLiteral("0,00")};
        pisorel::Pintar(pastaBench->filePath(QStringLiteral("piso.pdf")), n, celulas, 3,
                        {QPageSize::Letter, true, fiscal::FonteRegistro(), 45, 700, 200, 200});
        // Takes the floor's rows out again, so the next pass does not start with a fuller table.
        // It stands inside the loop, so its time counts.
        db::sql::exec(*banco, QStringLiteral("DELETE FROM LivroFiscal WHERE Execucao = 'piso'"));
    }
}

}

int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is built, so this line must stay
    // ahead of it. It also replaces a value set from outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasLivro();
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchRegistroEntrada"), QStringLiteral("registro.db"), &banco, &pastaBench,
                                     gerar,
                                     [] {
                                         // The month is registered before the year, and each floor
                                         // right before its measure. RegisterBenchmark passes ano
                                         // on to the function as its second argument.
                                         for (bool ano : {false, true}) {
                                             const char* sufixo = ano ? "/Ano" : "/Mes";
                                             // A fixed iteration count takes the place of the
                                             // library's own choice by running time: one pass for
                                             // the year, three for the month.
                                             benchmark::RegisterBenchmark((std::string("BM_Floor") + sufixo).c_str(), BM_Floor, ano)
                                                 ->Unit(benchmark::kMillisecond)->Iterations(ano ? 1 : 3);
                                             benchmark::RegisterBenchmark((std::string("BM_Registro") + sufixo).c_str(), BM_Registro, ano)
                                                 ->Unit(benchmark::kMillisecond)->Iterations(ano ? 1 : 3);
                                         }
                                     }},
                                    nullptr);
}
