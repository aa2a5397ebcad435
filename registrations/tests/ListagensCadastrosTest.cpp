// Register listings, the client follow-up and its listing, on SQLite and
// Firebird: what the pages print and what the shared datasets look like
// afterwards.
#include "BancoCadastros.h"
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/ListagensCadastros.h"
#include "registrations/UAcompanhamentoCliente.h"
#include "platform/db/Table.h"

#include <QDir>

using namespace registrations;

namespace {

template <class B>
class Listagens : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        // The base opens the way for everything below, so it runs first. A skip or fatal failure
        // inside it only ends the base's own function, so without the test on the next line the
        // company row would still be inserted into d.
        BancoCadastrosEm<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        etiquetas_teste::InserirEmpresa(this->d);
    }
    // With the defaults the row has Tipo "J", CCorrente "F" and an empty Final. The tests override
    // only what their case turns on: Bloqueio and Limite for the blocked listing, Tipo for the
    // register by type, Final for the renewal listing.
    void cliente(const char* c, const char* nome, const char* bloqueio, double limite, const char* tipo = "J",
                 const char* ccorrente = "F", QVariant final_ = {})
    {
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", c}, {"Nome", nome}, {"Bloqueio", bloqueio}, {"Limite", limite}, {"Tipo", tipo},
                       {"CCorrente", ccorrente}, {"Final", final_}, {"Fone", "(65) 3322-1100"}});
    }
    // The defaults make an open title: not cancelled and without a receipt date. Passing "T" or a
    // date in recebimento takes it out of what the client owes.
    void titulo(const char* cliente, double valor, const QDate& vencimento, const char* cancelado = "F",
                QVariant recebimento = {})
    {
        this->inserir(QStringLiteral("CAReceber"), {{"Cliente", cliente}, {"Valor", valor}, {"Vencimento", vencimento},
                                                     {"Cancelado", cancelado}, {"Recebimento", recebimento}});
    }
    // Exports the report and reads the text back from the written file, so a check on the result
    // covers the printed page, while textLines() gives the rows with their columns joined by ";".
    // A failed export is recorded but does not stop the test.
    QString pdf(report::Report& r, const QString& nome)
    {
        const QString arquivo = QDir(pasta.path()).filePath(nome);
        EXPECT_TRUE(r.exportPdf(arquivo));
        return etiquetas_teste::TextoDoPdf(arquivo);
    }
    // Removed with its contents when the fixture object goes. Every test has its own, so the file
    // names need not be unique across tests or databases.
    QTemporaryDir pasta;
    // A fixed day handed to the listings in place of the clock, so which titles and dates are
    // already due never changes between runs.
    const QDate hoje{2026, 3, 20};
};
TYPED_TEST_SUITE(Listagens, bancoteste::Todos);

TYPED_TEST(Listagens, ClientesBloqueadosEMotivos)
{
    // Only the flag can list this client: its one title of 100 is far below the limit of 1000 and
    // falls due ten days after hoje.
    this->cliente("00001", "ALFA BLOQUEADO", "T", 1000);
    this->titulo("00001", 100, QDate(2026, 3, 30));
    // Not flagged, and with only two titles, but 300 + 200 = 500 is owed against a limit of 100,
    // so the reason must be the limit.
    this->cliente("00002", "BETA ACIMA", "F", 100);
    this->titulo("00002", 300, QDate(2026, 3, 1));
    this->titulo("00002", 200, QDate(2026, 3, 10));
    // Well within its limit of 10000, so the number of overdue titles is what lists it. The three
    // of February are due before hoje and the one of April is not: the reason says 3, while the
    // open amount is 3 x 50 + 70 = 220,00.
    this->cliente("00003", "GAMA TRES TITULOS", "F", 10000);
    for (int i = 1; i <= 3; ++i) this->titulo("00003", 50, QDate(2026, 2, i));
    this->titulo("00003", 70, QDate(2026, 4, 1));   // open, not due: counts only in "Utilizado"
    // From here on come three clients that must stay out, each with limit 0 and a title of 10 long
    // past due. The first has CCorrente "T", the second's title is cancelled and the third's was
    // received the day after it fell due.
    this->cliente("00004", "CONTA INTERNA", "F", 0, "J", "T");
    this->titulo("00004", 10, QDate(2026, 1, 1));
    this->cliente("00005", "DELTA CANCELADO", "F", 0);
    this->titulo("00005", 10, QDate(2026, 1, 1), "T");
    this->cliente("00006", "EPSILON PAGO", "F", 0);
    this->titulo("00006", 10, QDate(2026, 1, 1), "F", QDate(2026, 1, 2));

    Listagem r = ListagemClientesBloqueados(this->d, etiquetas_teste::Empresa(), this->hoje);
    const QString texto = this->pdf(*r, QStringLiteral("bloqueados.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Clientes bloqueados")));
    const QStringList linhas = r->textLines();
    // Gives the first line holding the name, or an empty string when there is none. A missing
    // client therefore fails the contains() checks below, and an empty result is what proves that
    // a client was left out.
    const auto linhaDe = [&](const QString& nome) {
        for (const QString& l : linhas)
            if (l.contains(nome)) return l;
        return QString();
    };
    EXPECT_TRUE(linhaDe(QStringLiteral("ALFA BLOQUEADO")).contains(QStringLiteral("Bloqueado permanentemente")));
    EXPECT_TRUE(linhaDe(QStringLiteral("BETA ACIMA")).contains(QStringLiteral("Acima do limite")));
    EXPECT_TRUE(linhaDe(QStringLiteral("GAMA TRES TITULOS")).contains(QStringLiteral("3 títulos em aberto")))
        << linhaDe(QStringLiteral("GAMA")).toStdString();
    EXPECT_TRUE(linhaDe(QStringLiteral("GAMA TRES TITULOS")).contains(QStringLiteral("220,00")));   // open amount
    for (const char* fora : {"CONTA INTERNA", "DELTA CANCELADO", "EPSILON PAGO"})
        EXPECT_TRUE(linhaDe(QString::fromLatin1(fora)).isEmpty()) << fora;
    // The same reasons are looked for in the exported file. They are decoded as UTF-8 because of
    // the accented letter in the last one.
    for (const char* s : {"Bloqueado permanentemente", "Acima do limite", " títulos em aberto"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s;
}

TYPED_TEST(Listagens, ProdutosComUltimasCompras)
{
    for (const char* p : {"P1", "P2", "P3"})
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", p}, {"Descricao", QStringLiteral("PRODUTO ") + p}});
    // Heads exist for C1 to C4 only. The movements V1 and XX further down have none, which is what
    // the second of them is there to test.
    for (const char* c : {"C1", "C2", "C3", "C4"}) this->inserir(QStringLiteral("Compras"), {{"Chave", c}});
    // Writes one stock movement in January 2026, by default an entry that is not cancelled. The
    // quantity is stored with its sign, so a sale is passed as a negative number.
    const auto mov = [&](const char* chave, const char* produto, int dia, double qtd, double preco,
                         const char* tipo = "Entrada") {
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", chave}, {"Produto", produto}, {"Tipo", tipo},
                                                  {"Data", QDateTime(QDate(2026, 1, dia), QTime(0, 0))},
                                                  {"Quantidade", qtd}, {"Preco", preco}, {"Cancelado", "F"}});
    };
    mov("C1", "P1", 5, 10, 2.5);
    mov("C2", "P1", 9, 4, 3);
    // Four purchases of P2, one per head, where the day, the quantity and the price all equal i.
    // The row has room for three, so 4, 3 and 2 January are printed and the first drops out, yet
    // its quantity still counts in the stock: 1 + 2 + 3 + 4 = 10.
    for (int i = 1; i <= 4; ++i) mov(i == 1 ? "C1" : i == 2 ? "C2" : i == 3 ? "C3" : "C4", "P2", i, i, i);
    mov("V1", "P3", 3, -2, 9, "Saída");   // a sale is no purchase
    mov("XX", "P3", 4, 7, 9);             // an entry without a purchase head

    Listagem r = ListagemProdutosUCompra(this->d, etiquetas_teste::Empresa(), QStringLiteral("Produto"));
    const QString texto = this->pdf(*r, QStringLiteral("ucompra.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Produtos com última compra")));
    QStringList linhas = r->textLines();
    // The filter is case-sensitive and wants the blank, so the title "Produtos com última compra"
    // does not match. What remains are the product rows.
    linhas = linhas.filter(QStringLiteral("PRODUTO "));
    // Two rows mean that P3 was left out, as neither of its movements is a purchase. It is an
    // ASSERT because the next checks index the list.
    ASSERT_EQ(linhas.size(), 2) << linhas.join(u'\n').toStdString();
    // Latest first, the third slot empty; stock 14 of the two entries.
    EXPECT_EQ(linhas[0], QStringLiteral("P1;PRODUTO P1;14;09/01/26;4;3,00;05/01/26;10;2,50;;;"));
    EXPECT_EQ(linhas[1], QStringLiteral("P2;PRODUTO P2;10;04/01/26;4;4,00;03/01/26;3;3,00;02/01/26;2;2,00"));
}

TYPED_TEST(Listagens, RecadastramentoDevolveFiltroOrdemELinha)
{
    // Against hoje, 20 March, the date in Final has passed for ALFA and not for BETA. GAMA and
    // CAIXA are past theirs too, so only the block and the CCorrente filter can keep them out.
    this->cliente("00001", "ALFA", "F", 0, "J", "F", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    this->cliente("00002", "BETA", "F", 0, "J", "F", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    this->cliente("00003", "GAMA", "T", 0, "J", "F", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    this->cliente("00004", "CAIXA", "F", 0, "J", "T", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    // Stands for the dataset a tab shares with the listing, with its own order, filter and current
    // row. The cursor is put on BETA, a client the first listing leaves out, so finding it there
    // afterwards shows that the position was restored.
    db::Table clientes(this->d, QStringLiteral("Cad_Clientes"));
    clientes.SetIndexFieldNames(QStringLiteral("Nome"));
    clientes.SetFilter({{QStringLiteral("CCorrente"), db::Op::Eq, QStringLiteral("F")}});
    clientes.Open();
    ASSERT_TRUE(clientes.Locate(QStringLiteral("Cliente"), QStringLiteral("00002")));
    const auto filtroAntes = clientes.filter().size();

    QStringList linhas;
    // Without a period the listing takes the dates that have passed by hoje. The report reaches
    // the test only through the callback, so its lines are copied out there for the checks that
    // follow.
    Recadastramento(clientes, etiquetas_teste::Empresa(), this->hoje, std::nullopt,
                    [&](report::Report& r) { linhas = r.textLines(); });
    EXPECT_EQ(linhas.filter(QStringLiteral("ALFA")).size(), 1);
    EXPECT_TRUE(linhas.filter(QStringLiteral("BETA")).isEmpty());   // not due yet
    EXPECT_TRUE(linhas.filter(QStringLiteral("GAMA")).isEmpty());   // blocked
    EXPECT_TRUE(linhas.filter(QStringLiteral("CAIXA")).isEmpty());  // kept out by the tab's own filter
    // The listing works on the caller's own table, so whatever it narrows or moves has to be put
    // back: the number of filter conditions, the order, the current row and the three clients with
    // CCorrente "F".
    EXPECT_EQ(clientes.filter().size(), filtroAntes);
    EXPECT_EQ(clientes.IndexFieldNames(), u"Nome");
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("Cliente")).AsString(), u"00002");
    EXPECT_EQ(clientes.RecordCount(), 3);

    // A period (profile 23), and a preview that fails: the tab is given back all the same.
    EXPECT_THROW(Recadastramento(clientes, etiquetas_teste::Empresa(), this->hoje,
                                 std::make_pair(QDate(2026, 3, 25), QDate(2026, 4, 1)),
                                 [&](report::Report& r) {
                                     // Copied before the throw, so the checks below can still see
                                     // whom the period let in. BETA's date, 1 April, is the last
                                     // day of the period and counts as inside; ALFA's, 1 March,
                                     // lies before its first day.
                                     linhas = r.textLines();
                                     throw db::Error(QStringLiteral("falha"));
                                 }),
                 db::Error);
    EXPECT_EQ(linhas.filter(QStringLiteral("BETA")).size(), 1);
    EXPECT_TRUE(linhas.filter(QStringLiteral("ALFA")).isEmpty());
    EXPECT_TRUE(linhas.join(u'\n').contains(QStringLiteral("Venc. Alvará")));
    // The exception leaves through the listing to the caller, and the filter and position must be
    // back by then. Otherwise the tab would go on showing only the clients of the failed listing.
    EXPECT_EQ(clientes.filter().size(), filtroAntes);
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("Cliente")).AsString(), u"00002");
    EXPECT_EQ(clientes.RecordCount(), 3);
}

TYPED_TEST(Listagens, CadastroDeClientesPorTipo)
{
    this->cliente("00001", "ALFA LTDA", "F", 0, "J");
    this->cliente("00002", "MARIA", "F", 0, "F");
    this->cliente("00003", "JOSE BLOQUEADO", "T", 0, "F");
    this->cliente("00004", "BETA BLOQUEADA", "T", 0, "J");
    db::Table clientes(this->d, QStringLiteral("Cad_Clientes"));
    clientes.SetIndexFieldNames(QStringLiteral("Cliente"));
    clientes.Open();
    // A choice of the dialog and the names it must list; the size of nomes is also the total
    // expected at the end of the listing.
    struct Caso {
        EscolhaCadClientes::Tipo tipo;
        QStringList nomes;
    };
    const Caso casos[] = {{EscolhaCadClientes::Fisicas, {"MARIA"}},
                          {EscolhaCadClientes::Inativos, {"JOSE BLOQUEADO", "BETA BLOQUEADA"}},
                          {EscolhaCadClientes::Todos, {"ALFA LTDA", "MARIA"}}};
    // All cases share one open table, so a filter left behind by one of them would also spoil the
    // next.
    for (const Caso& c : casos) {
        QStringList linhas;
        EscolhaCadClientes e;
        e.tipo = c.tipo;
        ListarCadClientes(clientes, etiquetas_teste::Empresa(), e, [&](report::Report& r) { linhas = r.textLines(); });
        // All four names are tried in each case, so a client too many fails just as a missing one
        // does.
        for (const QString& n : {QStringLiteral("ALFA LTDA"), QStringLiteral("MARIA"), QStringLiteral("JOSE BLOQUEADO"),
                                 QStringLiteral("BETA BLOQUEADA")})
            EXPECT_EQ(linhas.filter(n).size(), c.nomes.contains(n) ? 1 : 0) << n.toStdString();
        // contains() on a string list compares whole lines, so the total must stand alone on its
        // line: "Qtd: 1" for Fisicas and "Qtd: 2" for the others.
        EXPECT_TRUE(linhas.contains(QStringLiteral("Qtd: %1").arg(c.nomes.size()))) << linhas.join(u'|').toStdString();
        EXPECT_EQ(clientes.RecordCount(), 4);
        EXPECT_TRUE(clientes.filter().isEmpty());
    }
}

TYPED_TEST(Listagens, FornecedoresSimplesSemTransportadores)
{
    this->inserir(QStringLiteral("Cad_Fornecedores"),
                  {{"Fornecedor", "00001"}, {"RazaoSocial", "ZETA PAPEIS"}, {"Transportador", "F"}});
    this->inserir(QStringLiteral("Cad_Fornecedores"),
                  {{"Fornecedor", "00002"}, {"RazaoSocial", "ALFA TRANSPORTES"}, {"Transportador", "T"}});
    this->inserir(QStringLiteral("Cad_Fornecedores"),
                  {{"Fornecedor", "00003"}, {"RazaoSocial", "BETA TINTAS"}, {"Transportador", "F"}});
    // The tab's order, and an order that is not a column of the list falls back to the code.
    for (const auto& [ordem, primeiro] : {std::pair{QStringLiteral("RazaoSocial"), QStringLiteral("BETA TINTAS")},
                                          std::pair{QStringLiteral("Fornecedor; DROP TABLE X"), QStringLiteral("ZETA PAPEIS")}}) {
        // The first row tells which order was used: by name BETA TINTAS comes before ZETA PAPEIS,
        // by code 00001 (ZETA PAPEIS) comes before 00003.
        Listagem r = ListagemFornecedores(this->d, etiquetas_teste::Empresa(), ordem);
        // Keeps the lines that start with a supplier code, which drops titles and headings. With
        // the carrier 00002 left out, two remain.
        const QStringList l = r->textLines().filter(QRegularExpression(QStringLiteral("^0000")));
        ASSERT_EQ(l.size(), 2);
        EXPECT_TRUE(l[0].contains(primeiro)) << l[0].toStdString();
    }
}

TYPED_TEST(Listagens, PlanoDeContasEProdutosPorGrupo)
{
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1"}, {"Descricao", "DESPESAS GERAIS"}, {"Movimento", "F"}});
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "101"}, {"Descricao", "ALUGUEL"}, {"Movimento", "T"}, {"Limite", 150.0}});
    db::Table despesas(this->d, QStringLiteral("Despesas"));
    despesas.SetIndexFieldNames(QStringLiteral("Despesa"));
    despesas.Open();
    Listagem r = ListagemDespesas(despesas, etiquetas_teste::Empresa());
    // The description and the limit stand in neighbouring columns, the limit printed with a
    // decimal comma and two places. At least one such line is asked for, not exactly one.
    EXPECT_GE(r->textLines().filter(QStringLiteral("ALUGUEL;150,00")).size(), 1);

    // The codes run against the descriptions: by code TINTAS would come first, by description
    // FERRAGENS does. The products of group 0001 are likewise inserted with VERNIZ before ESMALTE,
    // so the insertion order cannot pass for the order by Descricao.
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "TINTAS"}});
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0002"}, {"Descricao", "FERRAGENS"}});
    const auto produto = [&](const char* p, const char* d, const char* g, const char* inativo) {
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", p}, {"Descricao", d}, {"Grupo", g}, {"Inativo", inativo}});
    };
    produto("0003", "VERNIZ", "0001", "F");
    produto("0001", "ESMALTE", "0001", "F");
    produto("0002", "PREGO", "0002", "F");
    produto("0004", "INATIVO", "0002", "T");
    Listagem p = ListagemProdutosPorGrupo(this->d, etiquetas_teste::Empresa(), QStringLiteral("Descricao"));
    const QString t = p->textLines().join(u'\n');
    EXPECT_FALSE(t.contains(QStringLiteral("INATIVO")));
    // Groups by description, products in the tab's order inside each.
    const qsizetype ferragens = t.indexOf(QStringLiteral("FERRAGENS")), prego = t.indexOf(QStringLiteral("PREGO")),
                    tintas = t.indexOf(QStringLiteral("Grupo:;TINTAS")), esmalte = t.indexOf(QStringLiteral("ESMALTE")),
                    verniz = t.indexOf(QStringLiteral("VERNIZ"));
    // indexOf() gives -1 for text that is not found. Asking for ferragens >= 0 and a strictly
    // rising chain therefore also proves that the other four are present.
    EXPECT_TRUE(ferragens >= 0 && ferragens < prego && prego < tintas && tintas < esmalte && esmalte < verniz) << t.toStdString();
}

TYPED_TEST(Listagens, ClientesPorCidadeEBairroComContagens)
{
    const auto c = [&](const char* cod, const char* nome, const char* cidade, const char* bairro, const char* vendedor,
                       const char* bloqueio = "F") {
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", cod}, {"Nome", nome}, {"Cidade", cidade}, {"Bairro", bairro},
                                                       {"UF", "MT"}, {"Vendedor", vendedor}, {"Bloqueio", bloqueio},
                                                       {"CCorrente", "F"}});
    };
    this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "0012"}, {"Nome", "CARLOS"}});
    // Seller 0012 has four clients over three districts, one of them blocked. BETA is the only
    // client of another seller, and shares its district with ALFA.
    c("00001", "ALFA", "CUIABA", "CENTRO", "0012");
    c("00002", "BETA", "CUIABA", "CENTRO", "0003");
    c("00003", "GAMA", "CUIABA", "PORTO", "0012");
    c("00004", "DELTA", "SINOP", "JARDIM", "0012");
    c("00005", "EPSILON", "SINOP", "JARDIM", "0012", "T");
    // The choice is left at its defaults for the first listing: no seller, and active clients
    // only, as EPSILON's absence shows.
    EscolhaCidadeBairro e;
    Listagem r = ListagemClientesCidadeBairro(this->d, etiquetas_teste::Empresa(), e);
    const QString texto = this->pdf(*r, QStringLiteral("cidades.pdf"));
    const QStringList l = r->textLines();
    // Each district closes with its own count. Centro has ALFA and BETA; Jardim has DELTA alone,
    // since EPSILON is blocked. 2 + 1 + 1 gives the total of 4.
    EXPECT_EQ(l.filter(QStringLiteral("Qtd: 2")).size(), 1) << l.join(u'\n').toStdString();   // Cuiabá / Centro
    EXPECT_EQ(l.filter(QStringLiteral("Qtd: 1")).size(), 2);                                  // Porto, Jardim (active only)
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de clientes: 4")));
    EXPECT_TRUE(l.filter(QStringLiteral("EPSILON")).isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("Clientes por Cidade / Bairro")));

    // A seller chosen by its code "12": compared as a number.
    e.vendedor = QStringLiteral("12");
    // The name for the heading is set apart from the code, and the "Vendedor:" line is checked
    // against it.
    e.nomeVendedor = QStringLiteral("CARLOS");
    // Blocked clients now count too. The seller's clients are ALFA, GAMA, DELTA and EPSILON, again
    // 4 as in the first listing, so the total alone would not show the change; the lines for BETA
    // and EPSILON do.
    e.situacao = EscolhaCidadeBairro::Todos;
    r = ListagemClientesCidadeBairro(this->d, etiquetas_teste::Empresa(), e);
    const QStringList v = r->textLines();
    EXPECT_TRUE(v.filter(QStringLiteral("BETA")).isEmpty());
    EXPECT_EQ(v.filter(QStringLiteral("EPSILON")).size(), 1);
    EXPECT_EQ(v.filter(QStringLiteral("Total de clientes: 4")).size(), 1);
    EXPECT_EQ(v.filter(QStringLiteral("Vendedor: CARLOS")).size(), 1);
    // The complete layout lists the same clients in blocks, with the seller's name.
    e.completo = true;
    // The code written in full must find the same four clients as "12" did.
    e.vendedor = QStringLiteral("0012");
    r = ListagemClientesCidadeBairro(this->d, etiquetas_teste::Empresa(), e);
    EXPECT_EQ(r->textLines().filter(QStringLiteral("Total de clientes: 4")).size(), 1);
}

TYPED_TEST(Listagens, ClientesPorVendedorComResumoPorRecebimento)
{
    this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "BOLETO"}});
    this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "02"}, {"Descricao", "DINHEIRO"}});
    const auto c = [&](const char* cod, const char* nome, const char* v1, const char* v2, const char* prazo) {
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", cod}, {"Nome", nome}, {"Vendedor", v1}, {"Vendedor2", v2},
                                                       {"Prazo", prazo}, {"Bloqueio", "F"}, {"CCorrente", "F"}});
    };
    // A client belongs to the listing when either of its two seller fields holds 001. BETA comes
    // in through Vendedor2, while DELTA has 002 and nothing else.
    c("00001", "ALFA", "001", "", "01");
    c("00002", "BETA", "002", "001", "01");
    c("00003", "GAMA", "001", "", "02");
    c("00004", "DELTA", "002", "", "01");
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "V1"}, {"Cliente", "00001"}, {"Faturamento", "T"}});
    // A sale leaves the stock, so its quantity is negative: -2 at 50 must be printed as a positive
    // 100,00 in ALFA's row, next to the date of the movement.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "V1"}, {"Cliente", "00001"}, {"Tipo", QStringLiteral("Saída2")},
                                              {"Quantidade", -2.0}, {"Preco", 50.0}, {"Cancelado", "F"}, {"Faturado", "1"},
                                              {"Data", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
    Listagem r = ListagemClientesVendedor(this->d, etiquetas_teste::Empresa(), QStringLiteral("001"), QStringLiteral("CARLOS"),
                                          {}, {});
    const QString texto = this->pdf(*r, QStringLiteral("vendedor.pdf"));
    const QStringList l = r->textLines();
    EXPECT_TRUE(texto.contains(QStringLiteral("Resumo por recebimento")));
    EXPECT_TRUE(l.filter(QStringLiteral("DELTA")).isEmpty());
    // The filters are chained, so one and the same line must hold the name, the date and the
    // amount.
    EXPECT_EQ(l.filter(QStringLiteral("ALFA")).filter(QStringLiteral("02/03/26")).filter(QStringLiteral("100,00")).size(), 1)
        << l.join(u'\n').toStdString();
    // The summary counts the listed clients by Prazo: ALFA and BETA have 01 (BOLETO), GAMA has 02
    // (DINHEIRO). DELTA also has 01 and would make it 3,00 if the summary ignored the seller. The
    // line break in the pattern makes the number the last thing on its line.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("BOLETO\\s+2,00\\n")))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("DINHEIRO\\s+1,00\\n"))));
    EXPECT_EQ(l.filter(QStringLiteral("Qtd.: 3")).size(), 1);
}

// ---- follow-up

template <class B>
class Acompanhamento : public Listagens<B> {};
// A suite of its own, so the follow-up tests are reported under their own name while using the
// inserting and PDF helpers of Listagens.
TYPED_TEST_SUITE(Acompanhamento, bancoteste::Todos);

TYPED_TEST(Acompanhamento, ResponsavelEHistoricoObrigatorio)
{
    this->cliente("00001", "ALFA", "F", 0);
    db::Table t(this->d, QStringLiteral("AcompanhamentoCliente"));
    // The rules are attached to the table itself, so they act on every Post() below without a
    // window.
    RegrasAcompanhamento(t);
    t.Open();
    this->Entrar(QStringLiteral("JOAO"));
    t.Append();
    t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00001"));
    t.FieldByName(QStringLiteral("Contato")).SetAsString(QStringLiteral("Pedro"));
    EXPECT_FALSE(t.Post());   // no history: dropped, without a message
    // The refused row must not leave the table in insert state, or the next Append() would start
    // on top of it.
    EXPECT_EQ(t.state(), db::State::Browse);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM AcompanhamentoCliente")), 0);
    EXPECT_TRUE(this->respostas.textos().isEmpty());

    t.Append();
    t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00001"));
    t.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Ligou pedindo cotação"));
    // A name set by hand does not survive: posting replaces it with the user who is logged in,
    // JOAO.
    t.FieldByName(QStringLiteral("Responsavel")).SetAsString(QStringLiteral("OUTRO"));
    EXPECT_TRUE(t.Post());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM AcompanhamentoCliente")).toString(), u"JOAO");
    // The same holds for a change. MARIA edits only Status, yet she becomes the one responsible
    // for the entry.
    this->Entrar(QStringLiteral("MARIA"));
    t.Edit();
    t.FieldByName(QStringLiteral("Status")).SetAsString(QStringLiteral("Retornar"));
    EXPECT_TRUE(t.Post());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM AcompanhamentoCliente")).toString(), u"MARIA");
}

TYPED_TEST(Acompanhamento, ListagemDoPeriodoComOUltimoDia)
{
    this->cliente("00001", "ALFA", "F", 0);
    this->cliente("00002", "BETA", "F", 0);
    // Start and end fall on the same day, so an entry is within the period or outside it as a
    // whole.
    const auto entrada = [&](const char* c, QDate dia, QTime de, QTime ate, const char* h) {
        this->inserir(QStringLiteral("AcompanhamentoCliente"),
                      {{"Cliente", c}, {"Inicio", QDateTime(dia, de)}, {"Final", QDateTime(dia, ate)}, {"Historico", h}});
    };
    // The entries surround the period of 10 to 12 March: the day before it, its first and last
    // days, the midnight that closes it and the morning after. The last one is on a day inside,
    // but belongs to another client.
    entrada("00001", QDate(2026, 3, 9), QTime(9, 0), QTime(10, 0), "ANTES DO PERIODO");
    entrada("00001", QDate(2026, 3, 10), QTime(9, 0), QTime(10, 30), "VISITA");
    entrada("00001", QDate(2026, 3, 12), QTime(9, 0), QTime(11, 0), "LIGACAO NO ULTIMO DIA");
    entrada("00001", QDate(2026, 3, 13), QTime(0, 0), QTime(0, 30), "MEIA NOITE SEGUINTE");
    entrada("00001", QDate(2026, 3, 13), QTime(8, 0), QTime(9, 0), "DIA SEGUINTE");
    entrada("00002", QDate(2026, 3, 10), QTime(9, 0), QTime(10, 0), "OUTRO CLIENTE");
    TFRel_AcompanhamentoClientesAnalitico r(this->d, etiquetas_teste::Empresa(), QStringLiteral("00001"),
                                            QDate(2026, 3, 10), QDate(2026, 3, 12));
    // The caller opens the query first and then prepares the report; the export and the lines come
    // after both.
    r.Query1.Open();
    r.prepare();
    const QString texto = this->pdf(r, QStringLiteral("acompanhamento.pdf"));
    const QStringList linhas = r.textLines();
    EXPECT_TRUE(texto.contains(QStringLiteral("Acompanhamento dos clientes - analítico")));
    EXPECT_TRUE(texto.contains(QStringLiteral("10/03/2026 - 12/03/2026")));
    // From 9:00 to 10:30 is 90 minutes and one whole hour. The pattern is tied to the end of the
    // line, so an hour column such as "1,5" would not match.
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("VISITA;90;1$"))).size(), 1) << linhas.join(u'\n').toStdString();
    // The period's end is given as a bare date, yet an entry at 9:00 on that day must be listed.
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("LIGACAO NO ULTIMO DIA;120;2$"))).size(), 1);
    // The midnight after the last day is still within the period (the end day plus one day).
    EXPECT_EQ(linhas.filter(QStringLiteral("MEIA NOITE SEGUINTE")).size(), 1);
    // Each is kept out for its own reason: too early, after the closing midnight, and another
    // client.
    for (const char* fora : {"ANTES DO PERIODO", "DIA SEGUINTE;", "OUTRO CLIENTE"})
        EXPECT_TRUE(linhas.filter(QString::fromLatin1(fora)).isEmpty()) << fora;
}

TEST(DuracaoAcompanhamento, MinutosEHorasInteiras)
{
    const QDate d(2026, 3, 10);
    // The results are compared as text, since the listing prints them that way.
    struct Caso {
        QDateTime de, ate;
        const char *min, *hr;
    };
    // Hours are cut, not rounded: 90 minutes give 1. An entry running into the next day counts in
    // full, 24 + 2 = 26 hours, and its 1560 minutes carry a thousands point. Equal times give "0",
    // not an empty text.
    const Caso casos[] = {{QDateTime(d, QTime(9, 0)), QDateTime(d, QTime(10, 30)), "90", "1"},
                          {QDateTime(d, QTime(9, 0)), QDateTime(d, QTime(11, 0)), "120", "2"},
                          {QDateTime(d, QTime(9, 0)), QDateTime(d.addDays(1), QTime(11, 0)), "1.560", "26"},
                          {QDateTime(d, QTime(9, 0)), QDateTime(d, QTime(9, 0)), "0", "0"}};
    for (const Caso& c : casos) {
        const DuracaoAcompanhamento r = Duracao(c.de, c.ate);
        EXPECT_EQ(r.minutos, QString::fromLatin1(c.min));
        EXPECT_EQ(r.horas, QString::fromLatin1(c.hr));
    }
    // An entry without an end has no duration, so the text is empty and not "0".
    EXPECT_EQ(Duracao(QDateTime(d, QTime(9, 0)), QDateTime()).minutos, QString());
}

}
