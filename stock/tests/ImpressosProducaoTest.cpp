// The production printouts on every back-end: the result map's lock, yield,
// partial productions and margins; the control map; the requisition labels
// byte for byte; the formula, requirement and schedule printouts.
#include "core/ImpressaoTexto.h"
#include "core/RelatorioParametros.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/ImpressosProducao.h"
#include "stock/TabelasEstoque.h"
#include "TextoRelatorioEstoque.h"

#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using bancoteste::Todos;
using producao::MapaProducao;

// Fixture for the printouts, run on each back-end. SetUp registers the company, products,
// employees and a machine; the helpers add an order and its stock rows. The order number links the
// two, and the document groups several orders as partial productions.
template <class B>
class ImpressosProducaoBanco : public coreteste::BancoAplicacao<B> {
protected:
    ImpressosProducaoBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The base SetUp may have skipped the test, and its return does not stop this function; no
        // row may be inserted then.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES ANDORINHA"}});
        // PA is the finished product; MP1 and MP2 are raw materials at 2.00 and 3.00 a unit. These
        // costs reappear in the formula's raw material total and in the value of the requirement.
        for (auto [p, descricao, custo] : {std::tuple{"PA", "PAO DE FORMA", 4.0}, std::tuple{"MP1", "FARINHA", 2.0},
                                           std::tuple{"MP2", "ACUCAR", 3.0}})
            this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", p},
                                                           {"Descricao", descricao},
                                                           {"Custo", custo},
                                                           {"Unidade", "KG"},
                                                           {"Localizacao", "A1"},
                                                           {"Aplicacao", "Padaria"}});
        // The salaries are chosen for 190 hours a month: 1900 gives 10 an hour and 1140 gives 6.
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0001"}, {"Nome", "José"}, {"Salario", 1900.0}});
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0002"}, {"Nome", "Rita"}, {"Salario", 1140.0}});
        this->inserir(QStringLiteral("Maquinas"), {{"Maquina", "001"}, {"Descricao", "Forno"}});
    }
    // Writes an order of 100 units of PA, not yet locked (Impresso "F"). The 98 is the expected
    // yield that the result map prints next to the real one.
    void ordem(const char* chave, const QString& documento)
    {
        // QTime() is a null time, which QDateTime turns into midnight when the date is valid.
        this->inserir(QStringLiteral("Producao"),
                      {{"Producao", chave}, {"Data", QDateTime(QDate(2026, 3, 2), QTime())}, {"Documento", documento},
                       {"Formula", "PA"}, {"Quantidade", 100.0}, {"Impresso", "F"}, {"Responsavel", "MARIA"},
                       {"RendimentoEsperado", 98.0}});
    }
    // A stock row of an order: raw material negative; `desconto`: planned.
    void linha(const char* ordem, const QString& documento, const char* produto, double q, double desconto, double custo,
               double preco = 0)
    {
        // `preco` goes to PCadastro, the price the margin is worked out from. Callers give it for
        // finished products and leave it at 0 for raw materials.
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", ordem}, {"Documento", documento}, {"Produto", produto}, {"Quantidade", q},
                       {"Desconto", desconto}, {"Custo", custo}, {"PCadastro", preco}, {"Tipo", "Produção"},
                       {"Data", QDateTime(QDate(2026, 3, 2), QTime())}, {"Lote", "L1"}});
    }
    // Reads the lock flag back from the table rather than from an object in memory. trimmed()
    // removes any blanks a back-end pads the column with, so the tests can compare with a single
    // letter.
    QString impresso(const char* chave)
    {
        return this->valor(QStringLiteral("SELECT Impresso FROM Producao WHERE Producao = ?"), {chave}).toString().trimmed();
    }
};
TYPED_TEST_SUITE(ImpressosProducaoBanco, Todos);

// Printing the result map sets Impresso to "T" only once the order has a row of its finished
// product. The same order is printed three times to show each step: raw rows only, the control
// map, then the result map again.
TYPED_TEST(ImpressosProducaoBanco, TheResultMapLocksOnlyAFinishedOrder)
{
    this->ordem("000001", QStringLiteral("D1"));
    this->linha("000001", QStringLiteral("D1"), "MP1", -50, -50, 2.0);
    QStringList vistos;
    // Takes the place of the screen and notes the titles, which shows which layout was handed
    // over.
    const producao::MostrarLayout mostrar = [&](report::Report& r) { vistos << r.title; };
    producao::ImprimirMapaResultado(this->d, this->d, QStringLiteral("000001"), mostrar);
    EXPECT_EQ(vistos, (QStringList{"Mapa de resultados"}));
    EXPECT_EQ(this->impresso("000001"), u"F");   // raw rows only: not locked

    // The control map never locks.
    this->linha("000001", QStringLiteral("D1"), "PA", 95, 100, 1.5, 4.0);
    // The finished row is already there at this point, so the flag that stays "F" is due to the
    // kind of map and not to the order.
    producao::ImprimirMapaControle(this->d, this->d, QStringLiteral("000001"), mostrar);
    EXPECT_EQ(vistos.last(), u"Mapa para controle");
    EXPECT_EQ(this->impresso("000001"), u"F");

    producao::ImprimirMapaResultado(this->d, this->d, QStringLiteral("000001"), mostrar);
    EXPECT_EQ(this->impresso("000001"), u"T");
}

// Checks the figures in the structure read by LerMapa first, then the same figures in the two
// layouts, so a failure tells a wrong sum from a wrong print.
TYPED_TEST(ImpressosProducaoBanco, YieldMarginAndLabourOfTheResultMap)
{
    this->ordem("000001", QString());
    this->linha("000001", QString(), "MP1", -40, -40, 2.0);
    this->linha("000001", QString(), "MP2", -10, -10, 3.0);
    this->linha("000001", QString(), "PA", 95, 100, 1.5, 4.0);
    this->inserir(QStringLiteral("ProducaoFuncionarios"),
                  {{"Chave", "000001"}, {"Funcionario", "0001"}, {"Minutos", 30.0}, {"Horas", 0}});
    this->inserir(QStringLiteral("ProducaoFuncionarios"),
                  {{"Chave", "000001"}, {"Funcionario", "0002"}, {"Minutos", 45.0}, {"Horas", 0}});
    this->inserir(QStringLiteral("ProducaoMaquinas"), {{"Chave", "000001"}, {"Maquina", "001"}, {"Tempo", 1.5}});
    const MapaProducao m = producao::LerMapa(this->d, this->d, QStringLiteral("000001"));
    ASSERT_EQ(m.acabados.size(), 1);
    ASSERT_EQ(m.materiasPrimas.size(), 2);
    // 95 made against 100 planned: (95 - 100) / 100 × 100 = -5 %. It is a deviation from the plan,
    // not the 98 % kind of figure stored in the order.
    EXPECT_DOUBLE_EQ(m.rendimento(), -5);
    // 40 + 10. The rows are stored as negative quantities and the total comes out positive.
    EXPECT_DOUBLE_EQ(m.totalSaida(), 50);
    EXPECT_DOUBLE_EQ(m.totalEntrada(), 95);
    // (95 × 4 − 95 × 1,5) / (95 × 1,5) × 100
    EXPECT_EQ(m.acabados[0].margem(), Exact::ratio(500, 3));   // 166,666...
    // 1900 / 190 / 60 × 30 = 5; 1140 / 190 / 60 × 45 = 4,5.
    EXPECT_EQ(m.totalMaoDeObra(), Currency::fromCents(950));
    // Without a cost the margin is 0.
    MapaProducao::Linha semCusto;
    // The cost is left at its default. The margin divides by quantity × cost, so this case has to
    // be caught before the division.
    semCusto.quantidade = 3;
    semCusto.preco = Currency::fromInt(2);
    EXPECT_TRUE(semCusto.margem().isZero());

    TFRel_Transformacao r(core::DadosEmpresaRelatorio(this->d), m);
    const QStringList linhas = r.textLines();
    const QString todas = linhas.join(u'\n');
    // The summary band: its labels, then its values, in the band's order.
    const QStringList resumo = estoqueteste::LinhaQueComeca(linhas, QStringLiteral("Total de saída dos produtos:;"));
    // The band comes as one line with four labels followed by four values; mid(4) drops the
    // labels. The last two are the real deviation and the order's expected yield.
    EXPECT_EQ(resumo.mid(4), (QStringList{"50,00", "95,00", "-5,00 %", "98,00 %"})) << todas.toStdString();
    // QStringList::contains compares whole lines, so 9,50 must stand alone and not merely be part
    // of another line.
    EXPECT_TRUE(linhas.contains(QStringLiteral("9,50"))) << todas.toStdString();   // labour footer
    const QString pdf = estoqueteste::TextoPdf(r);
    for (const char* t : {"Mapa de resultados", "TRANSPORTES ANDORINHA", "PAO DE FORMA", "Forno", "Rita", "-5,00 %"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t << "\n" << pdf.toStdString();
    estoqueteste::Foto(r, QStringLiteral("84-mapa-resultado"));

    // The control map is built from the same data as the result map, but prints the product's
    // application and location too.
    TFRel_Transformacao2 c(core::DadosEmpresaRelatorio(this->d), m);
    const QString pdfC = estoqueteste::TextoPdf(c);
    for (const char* t : {"Mapa para controle", "Aplicação:", "Padaria", "FARINHA", "A1", "Forno"})
        EXPECT_TRUE(pdfC.contains(QString::fromUtf8(t))) << t << "\n" << pdfC.toStdString();
    estoqueteste::Foto(c, QStringLiteral("84-mapa-controle"));
}

// Orders 000001 and 000002 share a document and 000003 has another. The user's answer decides
// whether the result map covers one order or all those of the document.
TYPED_TEST(ImpressosProducaoBanco, PartialProductionsOfOneDocument)
{
    // The document carries a quote: a value, never part of the statement.
    const QString doc = QStringLiteral("O'B 1");
    this->ordem("000001", doc);
    this->ordem("000002", doc);
    this->ordem("000003", QStringLiteral("OUTRO"));
    this->linha("000001", doc, "MP1", -10, -10, 2.0);
    this->linha("000001", doc, "PA", 10, 10, 1.0, 2.0);
    this->linha("000002", doc, "MP2", -5, -5, 3.0);
    this->linha("000002", doc, "PA", 4, 5, 1.0, 2.0);
    this->linha("000003", QStringLiteral("OUTRO"), "MP2", -7, -7, 3.0);
    EXPECT_TRUE(producao::ExistemParciais(this->d, QStringLiteral("000001"), doc));
    EXPECT_FALSE(producao::ExistemParciais(this->d, QStringLiteral("000003"), QStringLiteral("OUTRO")));
    // An empty document never counts as shared; otherwise every order without one would be taken
    // for a partial of the others.
    EXPECT_FALSE(producao::ExistemParciais(this->d, QStringLiteral("000003"), QString()));

    // One answer to the question and the numbers of rows the map must then hold: one of each kind
    // for the order alone, two of each with the partials.
    struct Caso {
        ui::Botao resposta;
        int materias, acabados;
    };
    for (const Caso& c : {Caso{ui::Botao::Nao, 1, 1}, Caso{ui::Botao::Sim, 2, 2}}) {
        // Created anew for each case, so the list of texts checked below holds just the question
        // of this print.
        RespostasRoteirizadas r;
        r.responder(c.resposta);
        // -1 cannot be a row count, so a callback that is never reached fails the checks instead
        // of passing as an empty map.
        int materias = -1, acabados = -1;
        producao::ImprimirMapaResultado(this->d, this->d, QStringLiteral("000001"), [&](report::Report& rel) {
            // The cast is to a reference: a layout of another class throws std::bad_cast instead
            // of being read as something it is not.
            auto& t = dynamic_cast<TFRel_Transformacao&>(rel);
            materias = t.MateriasPrimas.rowCount();
            acabados = t.Acabados.rowCount();
        });
        EXPECT_EQ(r.textos(), (QStringList{producao::PerguntaParciais}));
        EXPECT_EQ(materias, c.materias);
        EXPECT_EQ(acabados, c.acabados);
    }
    // The other order's rows join; the third order's never.
    const MapaProducao m = producao::LerMapa(this->d, this->d, QStringLiteral("000001"), true);
    // The order's own MP1 comes first and the MP2 of 000002 after it. The quantity -5 also tells
    // it from the -7 of MP2 in 000003.
    ASSERT_EQ(m.materiasPrimas.size(), 2);
    EXPECT_EQ(m.materiasPrimas[1].produto, u"MP2");
    EXPECT_DOUBLE_EQ(m.materiasPrimas[1].quantidade, -5);
}

// Writes the labels to a file in place of the printer and compares every byte with a stored
// sample, so widths, blanks, line ends and encoding are all part of the check.
TYPED_TEST(ImpressosProducaoBanco, RequisitionLabelsByteForByte)
{
    struct Caso {
        const char* arquivo;
        QString destino, responsavel;
        int linhas;
    };
    // Filled by a lambda called on the spot, which lets the list stay const. The rows cover a long
    // description, an empty and an overlong lot, an accent, fractions and a four-digit quantity;
    // the cases below take the first five or two.
    const QList<MapaProducao::Linha> todas = [] {
        QList<MapaProducao::Linha> l;
        const QList<std::tuple<const char*, const char*, double>> dados = {
            {"FARINHA DE TRIGO", "L01", -12.5},
            {"ACUCAR CRISTAL REFINADO ESPECIAL DE PRIMEIRA QUALIDADE", "L02", -3},
            {"SAL", "", -0.25},
            {"ÓLEO DE SOJA", "LOTE-COMPRIDO-DEMAIS-PARA-A-ETIQUETA-DO-ALMOX-2026", -1000},
            {"FERMENTO BIOLOGICO SECO INSTANTANEO PACOTE", "L05", -2}};
        for (const auto& [d, lote, q] : dados) {
            MapaProducao::Linha x;
            x.descricao = QString::fromUtf8(d);
            x.lote = QString::fromUtf8(lote);
            x.quantidade = q;
            l << x;
        }
        return l;
    }();
    // 50 characters: cut to 41 on the pairs and to 31 on the single label.
    const QString destino50 = QStringLiteral("SETOR DE PANIFICACAO INDUSTRIAL - LINHA 2 - TURNO A").left(50);
    // The literal has 51 characters and left(50) drops its final A. The check keeps the length
    // right if the text is ever edited.
    ASSERT_EQ(destino50.size(), 50);
    for (const Caso& c : {Caso{"requisicao-cinco-linhas.txt", destino50, QStringLiteral("MARIA DA SILVA"), 5},
                          Caso{"requisicao-duas-linhas.txt", QStringLiteral("EXPEDICAO"), QStringLiteral("JOSÉ"), 2}}) {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("impressora.txt"));
        // The file is read back only after this call has returned, when the writer is done with
        // it.
        ASSERT_TRUE(ImprimirTextoWindows1252(arquivo, nullptr, [&](ImpressaoTexto& t) {
            producao::EscreverRequisicao(t, c.destino, todas.mid(0, c.linhas), c.responsavel);
        }));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(c.arquivo));
        // A missing or empty sample must stop the test here; compared with an empty output it
        // would look like a match.
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(f.readAll(), esperado) << c.arquivo;
    }
    // The field rule alone: a short text gets one blank more than the width.
    EXPECT_EQ(producao::CampoRequisicao(QStringLiteral("SAL"), 5), u"SAL   ");
    EXPECT_EQ(producao::CampoRequisicao(QStringLiteral("FARINHA"), 5), u"FARIN");
    // A text of exactly the width is neither cut nor padded. It gives 5 characters where the
    // shorter "SAL" gives 6, so the columns after it shift by one.
    EXPECT_EQ(producao::CampoRequisicao(QStringLiteral("FARIN"), 5), u"FARIN");
}

// Follows the whole path from the order in the database to the file, with the destination typed by
// the user in between.
TYPED_TEST(ImpressosProducaoBanco, TheRequisitionAsksForTheDestination)
{
    this->ordem("000001", QString());
    this->linha("000001", QString(), "MP1", -2, -2, 2.0);
    RespostasRoteirizadas r;
    // The answer has to be queued before the print, since ImprimirRequisicao asks while it runs.
    r.responder(ui::Botao::OK, QStringLiteral("EXPEDICAO"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("impressora.txt"));
    ASSERT_TRUE(producao::ImprimirRequisicao(this->d, this->d, QStringLiteral("000001"), arquivo));
    ASSERT_EQ(r.perguntas().size(), 1);
    EXPECT_EQ(r.perguntas()[0].titulo, u"Destino");
    EXPECT_EQ(r.perguntas()[0].texto, u"Digite o destino");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.contains("DESTINO: EXPEDICAO"));
    EXPECT_TRUE(texto.contains("MAT. PRIMA: FARINHA"));
    // The bytes are Windows-1252, where \xC1 is Á. The escape ends there because V is not a
    // hexadecimal digit.
    EXPECT_TRUE(texto.contains("RESPONS\xC1VEL: MARIA"));
}

// Reads and prints the same formula twice, first with products only and then with raw materials,
// to see the costs change and the optional sections appear.
TYPED_TEST(ImpressosProducaoBanco, TheFormulaPrintout)
{
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "PA"}, {"Descricao", "PAO DE FORMA"}});
    // 60 minutes of employee 0001 at 1900 / 190 / 60 a minute cost 10, the labour in both halves
    // of the test.
    this->inserir(QStringLiteral("FormulaFuncionarios"), {{"Chave", "00001"}, {"Funcionario", "0001"}, {"Minutos", 60.0}});
    // ENSA separates the two lists: rows with "1" come back as products, rows with "2" as raw
    // materials.
    this->inserir(QStringLiteral("FormulacaoConfig"),
                  {{"Chave", "00001"}, {"Produto", "PA"}, {"ENSA", "1"}, {"Quantidade", 20.0}, {"Percentual", 100.0}});
    // A product with quantity 0 has nothing to divide its cost by. It stays in the list, but its
    // expected cost is an empty optional and not zero.
    this->inserir(QStringLiteral("FormulacaoConfig"),
                  {{"Chave", "00001"}, {"Produto", "MP2"}, {"ENSA", "1"}, {"Quantidade", 0.0}, {"Percentual", 0.0}});
    // Without raw materials: "Custo previsto" is the labour share alone.
    producao::ImpressaoFormula f = producao::LerFormula(this->d, this->d, QStringLiteral("00001"));
    ASSERT_EQ(f.produtos.size(), 2);
    EXPECT_TRUE(f.materiasPrimas.isEmpty());
    EXPECT_EQ(f.totalMaoDeObra(), Currency::fromInt(10));
    EXPECT_EQ(f.custoPrevisto(f.produtos[0]).value(), Exact::ratio(1, 2));   // 100 × 10 / 100 / 20
    EXPECT_FALSE(f.custoPrevisto(f.produtos[1]).has_value());
    {
        TFRel_Formulas r(core::DadosEmpresaRelatorio(this->d), f);
        const QString pdf = estoqueteste::TextoPdf(r);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Fórmula de produção"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Custo previsto"))) << pdf.toStdString();
        // The raw material section, its heading included, is left out when the list is empty.
        EXPECT_FALSE(pdf.contains(QStringLiteral("Matérias primas"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Qtd(saída)"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Custos diretos"))) << pdf.toStdString();
    }

    // With raw materials, their share and note.
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "MP1"}, {"ENSA", "2"},
                                                       {"Quantidade", -15.0}, {"Referencia", "peneirar antes"}});
    this->inserir(QStringLiteral("FormulacaoConfig"),
                  {{"Chave", "00001"}, {"Produto", "MP2"}, {"ENSA", "2"}, {"Quantidade", -5.0}});
    // LerFormula returns a copy of what the tables held at the time, so the rows just inserted
    // show only after a new read.
    f = producao::LerFormula(this->d, this->d, QStringLiteral("00001"));
    ASSERT_EQ(f.materiasPrimas.size(), 2);
    EXPECT_EQ(f.totalMateriaPrima(), Exact(45));   // 15 × 2 + 5 × 3
    // The share is by quantity, 15 / (15 + 5) = 75 %; by cost it would be 30 / 45, or 66,67 %.
    EXPECT_EQ(f.percentualMateriaPrima(f.materiasPrimas[0]), u"75,00");
    EXPECT_EQ(f.custoPrevisto(f.produtos[0]).value(), Exact::ratio(11, 4));   // 100 × 55 / 100 / 20
    TFRel_Formulas r(core::DadosEmpresaRelatorio(this->d), f);
    const QString pdf = estoqueteste::TextoPdf(r);
    for (const char* t : {"Matérias primas", "peneirar antes", "75,00", "45,00", "2,75"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t << "\n" << pdf.toStdString();
    estoqueteste::Foto(r, QStringLiteral("84-formula"));
}

// Checks the requirement from its table to the print, then the schedule from a line filled in by
// hand, which needs no rows of its own.
TYPED_TEST(ImpressosProducaoBanco, RequirementAndSchedulePrintouts)
{
    // Marks the rows of one run. Several runs share the table, so the read has to filter by it.
    const QString execucao = QStringLiteral("TESTE");
    this->inserir(QStringLiteral("NecessidadeProducao"),
                  {{"Execucao", execucao}, {"Produto", "PA"}, {"Quantidade", 10.0}, {"PAcabado", "T"}});
    this->inserir(QStringLiteral("NecessidadeProducao"),
                  {{"Execucao", execucao}, {"Produto", "MP2"}, {"Quantidade", -4.0}, {"PAcabado", "F"}});
    this->inserir(QStringLiteral("NecessidadeProducao"),
                  {{"Execucao", execucao}, {"Produto", "MP1"}, {"Quantidade", -6.0}, {"PAcabado", "F"}});
    // A second row of MP1 in the same run: the printout joins them into one line, 6 + 2 = 8, with
    // the sign turned.
    this->inserir(QStringLiteral("NecessidadeProducao"),
                  {{"Execucao", execucao}, {"Produto", "MP1"}, {"Quantidade", -2.0}, {"PAcabado", "F"}});
    // Another run's rows are not this printout's.
    this->inserir(QStringLiteral("NecessidadeProducao"),
                  {{"Execucao", "OUTRA"}, {"Produto", "MP1"}, {"Quantidade", -100.0}, {"PAcabado", "F"}});
    // Stock on hand for MP1 is 3; the 50 units of the cancelled row that follows must not be
    // added.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "X"}, {"Produto", "MP1"}, {"Quantidade", 3.0}, {"Tipo", "Entrada"}});
    this->inserir(QStringLiteral("Estoque"),
                  {{"Chave1", "X"}, {"Produto", "MP1"}, {"Quantidade", 50.0}, {"Tipo", "Entrada"}, {"Cancelado", "T"}});
    const auto n = producao::LerNecessidade(this->d, this->d, execucao);
    ASSERT_EQ(n.produtos.size(), 1);
    ASSERT_EQ(n.materiasPrimas.size(), 2);
    EXPECT_EQ(n.materiasPrimas[0].descricao, u"ACUCAR");   // by description
    EXPECT_EQ(n.materiasPrimas[1].produto, u"MP1");
    EXPECT_DOUBLE_EQ(n.materiasPrimas[1].necessidade, 8);
    EXPECT_DOUBLE_EQ(n.materiasPrimas[1].estoque, 3);
    EXPECT_DOUBLE_EQ(n.materiasPrimas[1].saldo(), 5);
    // The value is the balance times the cost, (8 - 3) × 2 = 10, and not the whole requirement of
    // 8 × 2 = 16.
    EXPECT_EQ(n.materiasPrimas[1].valor(), Exact(10));
    TFRel_NecessidadeProducao2 r(core::DadosEmpresaRelatorio(this->d), n);
    const QString pdf = estoqueteste::TextoPdf(r);
    for (const char* t : {"Necessidade de produção", "Matéria Prima", "Página: 1", "FARINHA", "10"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t << "\n" << pdf.toStdString();
    estoqueteste::Foto(r, QStringLiteral("84-necessidade"));

    // The figures are given, not worked out here: a minimum of 10 with 4 in stock leaves 6 needed
    // and 6 to produce.
    producao::LinhaProgramacao l;
    l.produto = QStringLiteral("PA");
    l.descricao = QStringLiteral("PAO DE FORMA");
    l.minimo = 10;
    l.estoque = 4;
    l.necessidade = 6;
    l.produzir = 6;
    TFRel_ProgramacaoProducao p(core::DadosEmpresaRelatorio(this->d), QDate(2026, 3, 1), QDate(2026, 3, 31), {l});
    const QString pdfP = estoqueteste::TextoPdf(p);
    for (const char* t : {"Programação da produção", "01/03/2026 - 31/03/2026", "Prior.", "Curva", "URG", "A produzir",
                          "PAO DE FORMA"})
        EXPECT_TRUE(pdfP.contains(QString::fromUtf8(t))) << t << "\n" << pdfP.toStdString();
    estoqueteste::Foto(p, QStringLiteral("84-programacao"));
}

// The list of orders and the window must agree on the rows and on their sequence. The orders are
// inserted in a sequence that matches neither the dates nor the documents, so the sorting has to
// be real.
TYPED_TEST(ImpressosProducaoBanco, ControlMapsOfAPeriodInTheWindowsOrder)
{
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000001"}, {"Data", QDateTime(QDate(2026, 3, 5), QTime())},
                                               {"Documento", "B"}, {"Formula", "PA"}});
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000002"}, {"Data", QDateTime(QDate(2026, 3, 3), QTime())},
                                               {"Documento", "C"}, {"Formula", "PA"}});
    // At 15:00 within the period; 000001 falls on its last day, and 000004 on the 9th lies
    // outside.
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000003"}, {"Data", QDateTime(QDate(2026, 3, 4), QTime(15, 0))},
                                               {"Documento", "A"}, {"Formula", "PA"}});
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000004"}, {"Data", QDateTime(QDate(2026, 3, 9), QTime())},
                                               {"Documento", "D"}, {"Formula", "PA"}});
    EXPECT_EQ(producao::OrdensDoPeriodo(this->d, QDate(2026, 3, 3), QDate(2026, 3, 5), QStringLiteral("Data")),
              (QStringList{"000002", "000003", "000001"}));
    // By document the sequence is A, B, C, which differs from the one by date above.
    EXPECT_EQ(producao::OrdensDoPeriodo(this->d, QDate(2026, 3, 3), QDate(2026, 3, 5), QStringLiteral("Documento")),
              (QStringList{"000003", "000001", "000002"}));
    // A name outside the window's orders falls back to the date.
    EXPECT_EQ(producao::OrdensDoPeriodo(this->d, QDate(2026, 3, 3), QDate(2026, 3, 5), QStringLiteral("1; DROP")),
              (QStringList{"000002", "000003", "000001"}));

    // The sort order is handed over when the window is created; the user chooses only the dates.
    TFPar_Transformacao291 w(this->d, this->d, QStringLiteral("Documento"));
    EXPECT_EQ(w.windowTitle(), u"Parâmetros");
    EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate());
    w.DTPInicio->setDate(QDate(2026, 3, 3));
    w.DTPFinal->setDate(QDate(2026, 3, 5));
    QStringList documentos;
    // Called once for each order. Despite its name, `documentos` collects order numbers, read from
    // the layout's Ordem source.
    w.mostrar = [&](report::Report& r) {
        documentos << dynamic_cast<TFRel_Transformacao2&>(r).Ordem.value(QStringLiteral("Producao")).toString();
    };
    estoqueteste::Foto(w, QStringLiteral("84-par-transformacao291"));
    w.Executar();
    // Same sequence as OrdensDoPeriodo gives for "Documento". None of these orders has stock rows,
    // yet each one gets its control map.
    EXPECT_EQ(documentos, (QStringList{"000003", "000001", "000002"}));
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}
