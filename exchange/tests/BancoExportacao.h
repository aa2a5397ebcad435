/*
 * Prepares the rows an export reads and the folder it writes to, on whichever database B stands
 * for. SetUp stores the company, the operation and the accounts; a test then calls fixturaJunho or
 * fixturaTitulos to add the rows of the period, and ExportacaoEmPasta supplies the destination and
 * the dates passed to the export. The cash rows name their account and operation by code, so the
 * records of SetUp must exist first. Expected lines and reference files repeat the literals used
 * here, so a changed amount, text or date has to be changed there too.
 */
#pragma once
// The test database of the accounting export: the core's and the finance
// tables, a company, one operation and three accounts of the chart (one of
// them the automatic account "AU"), and the cash rows of June 2023 that the
// movement files are checked against, with the rows the export leaves out;
// and the titles, forecasts, purchases and freight documents of June 2023
// that the files of the other profiles read.
#include "core/testsupport/BancoAplicacao.h"
#include "exchange/ExportacaoContabil.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

// The bytes of a file the export wrote (empty when it is missing).
inline QByteArray LerArquivoExportado(const QString& caminho)
{
    // Opened without QIODevice::Text, so the CR LF line ends come back unchanged and can be
    // compared byte by byte. A missing file and an empty one give the same result; a test that
    // cares about the difference has to check existence itself.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The base depends on B, so inherited members are reached through this-> or the qualified base
// name; without that the compiler would not look for them there.
template <class B>
class BancoExportacao : public coreteste::BancoAplicacao<B> {
protected:
    // The base receives one declaring function per module; a fixture that inserts into a table of
    // a further module needs that module's function in this list.
    BancoExportacao()
        : coreteste::BancoAplicacao<B>(
              {finance::DeclararTabelas, receivables::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would run against a database that was never made ready.
        if (this->IsSkipped()) return;
        // Sigla reappears as the first field of every line of the 64 variant, which is why the
        // tests expect "PRAD" there.
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}, {"Sigla", "PRAD"},
                                                      {"CGC", "12.345.678/0001-95"}, {"UF", "SP"}});
        // The only operation inserted here: caixa uses "01" by default, and the row with "77"
        // relies on that code having no record.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}, {"CC", "1234"}, {"DGCC", "5"}});
        // Despesa is what a cash row refers to, Codigo is what the file shows: a row with account
        // "4.1" comes out with "411" and the description "Fretes recebidos".
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Fretes recebidos"}, {"Codigo", "411"}});
        this->inserir(QStringLiteral("Despesas"),
                      {{"Despesa", "3.1"}, {"Descricao", "Manutenção de veículos"}, {"Codigo", "3101"}});
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        // The account has a record and a code like the others, so the cash row that uses it is not
        // left out for want of an account; the account "AU" itself is the reason.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "Automático"}, {"Codigo", "999"}});
    }

    // A cash row with ER "T", not cancelled, unless the extra values say otherwise.
    void caixa(const QDateTime& data, const char* valor, const QString& despesa, const QString& historico,
               const QString& documento, bancoteste::Valores extra = {})
    {
        // Debito follows the first character of the amount: "-89.90" gives "T", while "150.00" and
        // "0" give "F". The pointer must not be null, and the decimal mark in these literals is a
        // point.
        bancoteste::Valores v{{"Data", data},         {"Valor", QString::fromLatin1(valor)},
                              {"Despesa", despesa},   {"Historico", historico},
                              {"Documento", documento}, {"Operacao", "01"},
                              {"ER", "T"},            {"Cancelado", "F"},
                              {"Grupo", "ADM"},       {"Debito", QString::fromLatin1(valor[0] == '-' ? "T" : "F")}};
        // Extra values replace defaults of the same name or add new columns. Debito is already
        // worked out from valor at this point, so an extra "Valor" would not change it; pass the
        // amount as valor instead.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v[it.key()] = it.value();
        this->inserir(QStringLiteral("Caixa"), v);
    }
    // The arguments run day, month, year, hour, minute, so em(5) is 5 June 2023 at 10:00 and em(1,
    // 7, 2023, 0, 0) is midnight on 1 July.
    static QDateTime em(int dia, int mes = 6, int ano = 2023, int h = 10, int m = 0)
    {
        return QDateTime(QDate(ano, mes, dia), QTime(h, m));
    }

    // The four rows of June 2023 that the export takes, in the order of the
    // file, and one of each kind it leaves out.
    void fixturaJunho()
    {
        // A positive amount, whose account code goes into the third field of the movement line;
        // the next row is negative and puts its code into the second.
        caixa(em(5), "150.00", "4.1", "Frete CT-e 123", "123");
        // The history holds quotes, a comma and an accented letter at once, so it exercises the
        // doubling of quotes, the quoting of the field and the CP1252 encoding.
        caixa(em(6), "-89.90", "3.1", QStringLiteral("Troca de óleo \"rápida\", filtro"), "NF 55");
        // The arrow has no place in CP1252 and reaches the file as "?". The zero amount shows that
        // zero is exported, and the null document that an empty one does not drop the row.
        caixa(em(7), "0", "4.1", QStringLiteral("Ajuste \u2192 zero"), QString());
        // The last minute of the period: a comparison of the date and time with 30 June at
        // midnight would lose this row.
        caixa(em(30, 6, 2023, 23, 59), "-0.50", "3.1", "Tarifa", "T1");
        // Left out.
        caixa(em(8), "10.00", "AU", "Automático", "AU1");
        // Differs from an accepted row in ER alone, apart from its texts and amount, so its
        // presence in a file would point at that one condition. The rows after it work the same
        // way.
        caixa(em(9), "11.00", "4.1", "Não ER", "ER1", {{"ER", "F"}});
        caixa(em(10), "12.00", "4.1", "Cancelado", "CAN", {{"Cancelado", "T"}});
        // No record of Despesas has the account "9.9", so there is no code to write for this row.
        caixa(em(11), "13.00", "9.9", "Sem conta", "SC");
        caixa(em(12), "14.00", "4.1", "Sem operação", "SO", {{"Operacao", "77"}});
        // One minute before the period starts; the next row falls on the first instant after it
        // ends. Together they pin both limits.
        caixa(em(31, 5, 2023, 23, 59), "15.00", "4.1", "Antes", "A");
        caixa(em(1, 7, 2023, 0, 0), "16.00", "4.1", "Depois", "D");
    }

    // The key a table gave the row of a document (titles and forecasts are
    // settled by cash rows that point at it).
    qlonglong chave2(const QString& tabela, const QString& documento)
    {
        // A table name cannot be a bound parameter, so it is put into the SQL text, while the
        // document is bound. Call this after the insert, and keep Documento unique within its
        // table, or the key may belong to another row.
        return this->valor(QStringLiteral("SELECT Chave2 FROM %1 WHERE Documento = ?").arg(tabela), {documento})
            .toLongLong();
    }
    void caixaBaixa(const QDate& data, const char* valor, const QString& despesa, const QString& origem,
                    qlonglong chave3, const QString& documento)
    {
        // ER is "F", so these settlements stay out of the movement files even if a test loads both
        // fixtures. Origem and Chave3 together form the link: Origem tells the kind of record,
        // Chave3 carries its Chave2.
        this->inserir(QStringLiteral("Caixa"),
                      {{"Data", QDateTime(data, QTime(9, 0))}, {"Valor", QString::fromLatin1(valor)},
                       {"Despesa", despesa}, {"Historico", "Baixa"}, {"Documento", documento}, {"Operacao", "01"},
                       {"ER", "F"}, {"Cancelado", "F"}, {"Origem", origem}, {"Chave3", double(chave3)}});
    }
    void titulo(const QString& tabela, bancoteste::Valores v)
    {
        // The default is added only when the caller gave none, so the title "CANC" keeps its "T".
        if (!v.contains(QStringLiteral("Cancelado"))) v[QStringLiteral("Cancelado")] = QStringLiteral("F");
        this->inserir(tabela, v);
    }

    // The order matters: customers, suppliers and products come before the rows that name them,
    // and a title or forecast comes before its cash row, because chave2 reads the key back from
    // the database.
    void fixturaTitulos()
    {
        // The comma in the name would split the field in a layout that did not quote it.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Cliente Alfa, Ltda"},
                                                       {"CGC", "11.222.333/0001-81"}, {"UF", "MG"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00010"}, {"RazaoSocial", "Fornecedor Beta"}});
        const auto produto = [this](const char* codigo, const char* plano, const char* tabela, const char* servico,
                                    double iss) {
            this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", codigo}, {"Descricao", codigo}, {"PlanoContas", plano},
                                                           {"Tabela", tabela}, {"Servico", servico}, {"ISS", iss}});
        };
        produto("P1", "1.1.3.01", "F", "F", 0);
        produto("P2", "1.1.3.01", "F", "F", 0);
        produto("P3", "1.1.3.02", "F", "F", 0);
        produto("SERV1", "", "T", "T", 5);
        // SERV1 and PROD1 differ in Servico and ISS, which lets the freight rows below cover both
        // a service and a product.
        produto("PROD1", "", "T", "F", 0);

        // Receivable titles issued in June: one of a document, and two left out.
        titulo(QStringLiteral("CAReceber"), {{"Documento", "1234567"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 6, 5)},
                                             {"Valor", "1234.5"}, {"PlanoContas", "1.1.2.01"}, {"Criador", "V"}});
        // Same customer, day and Criador as the title before it, but cancelled. The title after
        // this one is not cancelled and has Criador "M" instead.
        titulo(QStringLiteral("CAReceber"), {{"Documento", "CANC"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 6, 5)},
                                             {"Valor", "10"}, {"Criador", "V"}, {"Cancelado", "T"}});
        titulo(QStringLiteral("CAReceber"), {{"Documento", "MANUAL"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 6, 5)},
                                             {"Valor", "10"}, {"Criador", "M"}});
        // Payable titles issued in June.
        titulo(QStringLiteral("CAPagar"), {{"Documento", "NF9"}, {"Fornecedor", "00010"}, {"Emissao", QDate(2023, 6, 6)},
                                           {"Valor", "89.9"}, {"PlanoContas", "2.1.1.01"}, {"Criador", "A"}});
        titulo(QStringLiteral("CAPagar"), {{"Documento", "DOCC"}, {"Fornecedor", "00010"}, {"Emissao", QDate(2023, 6, 6)},
                                           {"Valor", "7"}, {"Criador", "C"}});
        // A purchase whose products carry two accounts, and one not ER.
        this->inserir(QStringLiteral("Compras"), {{"Chave", "000001"}, {"Fornecedor", "00010"}, {"Documento", "777"},
                                                  {"Emissao", QDateTime(QDate(2023, 6, 7), QTime(0, 0))}, {"ER", "T"}});
        // This purchase has a stock row of its own at 99.00, a price no other row uses, so the
        // amount would give it away in an output.
        this->inserir(QStringLiteral("Compras"), {{"Chave", "000002"}, {"Fornecedor", "00010"}, {"Documento", "778"},
                                                  {"Emissao", QDateTime(QDate(2023, 6, 7), QTime(0, 0))}, {"ER", "F"}});
        const auto estoque = [this](const char* chave1, const char* tipo, const char* produto, double qtd,
                                    const char* preco, const char* faturado = "") {
            // Tipo is decoded as UTF-8 because "Saída2" has an accent; the prices are plain ASCII.
            // Chave1 carries the Chave of a purchase or a sale, and the two sets of keys used here
            // do not overlap. Data is 7 June for all rows, even those of later sales.
            this->inserir(QStringLiteral("Estoque"),
                          {{"Chave1", chave1}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto}, {"Quantidade", qtd},
                           {"Preco", QString::fromLatin1(preco)}, {"Faturado", faturado}, {"ICMS", 0.0},
                           {"Data", QDateTime(QDate(2023, 6, 7), QTime(0, 0))}});
        };
        estoque("000001", "Entrada", "P1", 2, "10.00");
        estoque("000001", "Entrada", "P2", 1, "5.50");
        estoque("000001", "Entrada", "P3", 3, "1.00");
        estoque("000002", "Entrada", "P1", 1, "99.00");

        // Titles and forecasts settled in June, each by its cash row.
        titulo(QStringLiteral("CAReceber"), {{"Documento", "CT-100"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 5, 1)},
                                             {"Recebimento", QDate(2023, 6, 10)}, {"Valor", "500"}, {"Criador", "V"}});
        // The title was issued in May and received in June, so it belongs to June by its
        // settlement only. The cash row has the same day and amount as the title.
        caixaBaixa(QDate(2023, 6, 10), "500", "4.1", "CAR", chave2(QStringLiteral("CAReceber"), "CT-100"), "CHQ1");
        // Linked exactly like CT-100, but the title itself has Origem "PA". The small amounts 1,
        // 2, 3 and 4 tell these special cases apart.
        titulo(QStringLiteral("CAReceber"), {{"Documento", "CT-PA"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 5, 1)},
                                             {"Recebimento", QDate(2023, 6, 10)}, {"Valor", "1"}, {"Origem", "PA"}});
        caixaBaixa(QDate(2023, 6, 10), "1", "4.1", "CAR", chave2(QStringLiteral("CAReceber"), "CT-PA"), "X");
        titulo(QStringLiteral("CAReceber"), {{"Documento", "CT-CAI"}, {"Cliente", "00001"}, {"Emissao", QDate(2023, 5, 1)},
                                             {"Recebimento", QDate(2023, 6, 10)}, {"Valor", "2"}});
        // Here the title is ordinary and the cash row differs: its Origem is "CAI" instead of
        // "CAR", though Chave3 points at the title.
        caixaBaixa(QDate(2023, 6, 10), "2", "4.1", "CAI", chave2(QStringLiteral("CAReceber"), "CT-CAI"), "X");
        titulo(QStringLiteral("CAPagar"), {{"Documento", "DUP-1"}, {"Fornecedor", "00010"}, {"Emissao", QDate(2023, 5, 2)},
                                           {"Pagamento", QDate(2023, 6, 12)}, {"Valor", "300"}, {"Criador", "C"}});
        // Payments carry a negative amount in the cash row while the title keeps the positive one:
        // 300 is settled by -300.
        caixaBaixa(QDate(2023, 6, 12), "-300", "3.1", "CAP", chave2(QStringLiteral("CAPagar"), "DUP-1"), "TED");
        titulo(QStringLiteral("CAPagar"), {{"Documento", "DUP-UA"}, {"Fornecedor", "00010"}, {"Emissao", QDate(2023, 5, 2)},
                                           {"Pagamento", QDate(2023, 6, 12)}, {"Valor", "3"}, {"Origem", "UA"}, {"Criador", "C"}});
        caixaBaixa(QDate(2023, 6, 12), "-3", "3.1", "CAP", chave2(QStringLiteral("CAPagar"), "DUP-UA"), "X");
        // Inserted directly, not through titulo, which would add a Cancelado value to the row.
        this->inserir(QStringLiteral("Orcamento"), {{"Documento", "PREV1"}, {"Pagamento", QDateTime(QDate(2023, 6, 15), QTime(0, 0))},
                                                    {"Valor", "45.10"}, {"Historico", "Conta de luz, junho"}});
        caixaBaixa(QDate(2023, 6, 15), "-45.10", "3.1", "PRE", chave2(QStringLiteral("Orcamento"), "PREV1"), "");
        this->inserir(QStringLiteral("Orcamento"), {{"Documento", "PREV2"}, {"Pagamento", QDateTime(QDate(2023, 6, 15), QTime(0, 0))},
                                                    {"Valor", "4"}, {"Historico", "Outra origem"}});
        // The key belongs to a forecast but Origem says "CAP", not "PRE". Chave3 alone does not
        // tell which table it refers to, so a join on the key without Origem would take this row.
        caixaBaixa(QDate(2023, 6, 15), "-4", "3.1", "CAP", chave2(QStringLiteral("Orcamento"), "PREV2"), "");

        // Freight documents of June: a service without departure date, a
        // product with departure, and rows left out.
        const auto venda = [this](const char* chave, const char* documento, int dia, QVariant saida, QVariant cancelado) {
            // Cancelado is a date and time here, null when the sale stands, unlike the "T" and "F"
            // of titles and cash rows.
            this->inserir(QStringLiteral("Vendas"), {{"Chave", chave}, {"Documento", documento}, {"Cliente", "00001"},
                                                     {"Emissao", QDateTime(QDate(2023, 6, dia), QTime(0, 0))},
                                                     {"Saida", saida}, {"Cancelado", cancelado}});
        };
        venda("000010", "5001", 8, QVariant(), QVariant());
        venda("000011", "5002", 9, QDateTime(QDate(2023, 6, 10), QTime(0, 0)), QVariant());
        venda("000012", "5003", 9, QVariant(), QDateTime(QDate(2023, 6, 11), QTime(0, 0)));
        estoque("000010", "Saída2", "SERV1", -1, "100.00", "1");
        estoque("000011", "Saída2", "PROD1", -1, "80.00", "2");
        // Same sale and product as the row above; only the price and Faturado differ, so 70.00 or
        // 80.00 in an output tells which of the two was read.
        estoque("000011", "Saída2", "PROD1", -1, "70.00", "0");
        estoque("000012", "Saída2", "SERV1", -1, "60.00", "1");
    }
};

// The export written into a folder of the test, on 3 July 2023, for June.
template <class B>
class ExportacaoEmPasta : public BancoExportacao<B> {
protected:
    exportacao::Destino destino()
    {
        exportacao::Destino d;
        d.pasta = saida.path();
        // A fixed day keeps the file name stable, since the name is built from it: 3 July 2023
        // gives ExpCont03072023.txt.
        d.hoje = QDate(2023, 7, 3);
        return d;
    }
    // First and last day, both included.
    const exportacao::ParametrosExportacao junho{QDate(2023, 6, 1), QDate(2023, 6, 30)};
    // Each test gets its own fixture object and so an empty folder, deleted with its contents when
    // the object is destroyed.
    QTemporaryDir saida;
};
