// A line typed under a document another workstation has just closed. The
// clerk's window (A) shows a warehouse exit, a warehouse entry or a branch
// transfer still open; workstation B cancels, confirms or deletes it and
// commits; A then types a line in the grid and presses Enter. A reads
// "Registro alterado por outro usuário…", nothing is written (no stock
// moves, no pending row under a head that is gone) and the window shows the
// document as it is now. Also the exit's date: its head saved with a new
// date and a line B writes at the same time end with the same date.
#include "LinhaGradeTeste.h"

#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/TabelasVendas.h"
#include "stock/Almoxarifado.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/TabelasEstoque.h"
#include "stock/Transferencias.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"
#include "stock/UTransferencia.h"

#include <QLabel>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using bancoteste::Todos;

namespace {

const QDate kDataHoje = QDate::currentDate();

template <class B>
class LinhasSobDocumentoFechado : public coreteste::BancoAplicacao<B> {
protected:
    LinhasSobDocumentoFechado()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.01"}, {"Descricao", "Material"}, {"Movimento", "T"}});
        for (auto [p, desc] : {std::pair{"A0001", "Papel A4"}, std::pair{"A0002", "Caneta azul"}})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", desc}, {"Unidade", "UN"}, {"Custo", 2.5}, {"Servico", "F"},
                           {"Fornecedor", "00001"}});
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", "P1"}, {"Descricao", "Parafuso"}, {"Custo", 2.0}, {"Servico", "F"}, {"Inativo", "F"}});
        // A0001 stands at −4: an exit of 4 before any entry.
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", "S0000"}, {"Produto", "A0001"}, {"Quantidade", -4.0}, {"Preco", 2.5}, {"Tipo", "Saída"},
                       {"Data", QDate(2026, 3, 1)}, {"Cancelado", "F"}});
        this->respostas.padrao(ui::Botao::Sim);
        outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
    }
    void TearDown() override
    {
        if (outra) {
            db::sql::dropCache(outra->connectionName());
            outra->close();
        }
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // The rows the lines move: warehouse stock, payables, stock rows
    // (transfers) and the heads.
    QStringList retrato()
    {
        QStringList r;
        for (const char* sql :
             {"SELECT Chave1, Produto, Quantidade, Cancelado, Data FROM EstoqueAlmoxarifado ORDER BY Chave2",
              "SELECT Chave, Valor FROM Orcamento ORDER BY Chave2", "SELECT Chave1, Produto, Quantidade, Faturado FROM Estoque ORDER BY Chave2",
              "SELECT Chave, Cancelado FROM SaidaAlmoxarifado ORDER BY Chave", "SELECT Chave, Cancelado FROM EntradaAlmoxarifado ORDER BY Chave",
              "SELECT Chave, Tipo FROM Transferencias ORDER BY Chave"}) {
            db::sql::Statement q = db::sql::exec(this->d, QString::fromLatin1(sql));
            const int n = q->record().count();
            while (q->next()) {
                QStringList l;
                for (int i = 0; i < n; ++i) l << q->value(i).toString();
                r << l.join(u'|');
            }
        }
        return r;
    }

    std::unique_ptr<db::Database> outra;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(LinhasSobDocumentoFechado, Todos);

TYPED_TEST(LinhasSobDocumentoFechado, UmaLinhaDigitadaSobUmDocumentoQueAOutraEstacaoFechouERecusada)
{
    db::Database& o = *this->outra;
    using transferencia::Direcao;
    struct Caso {
        const char* nome;
        std::function<void()> b;   // B's change, committed
        // Opens A's window on an open document and hands its lines grid
        // over, then looks at what the window shows.
        std::function<void(std::function<void(ui::GradeEdicao*, db::Dataset&)>)> janela;
        // The cells A types and the column Enter is pressed on.
        QList<QPair<const char*, QString>> celulas;
        const char* ultima;
    };
    QString k;
    const Caso casos[] = {
        {"linha A0002 × 4 de uma saída que a outra cancelou",
         [&] { almoxarifado::CancelarSaida(o, k, QStringLiteral("RUI"), kDataHoje); },
         [&](auto digitar) {
             k = almoxarifado::NovaSaida(this->d, QStringLiteral("ANA"), kDataHoje);
             TFSaidaAlmoxarifado j(this->d);
             ASSERT_TRUE(janelateste::Abrir(j));
             ASSERT_TRUE(j.TSaida.Locate(QStringLiteral("Chave"), k));
             j.TotalizarSaida();
             digitar(j.DBGItens, j.TItens);
             EXPECT_EQ(j.TItens.state(), db::State::Browse);
             EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em ")) << j.LTotal->text().toStdString();
             EXPECT_DOUBLE_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0002")), 0);
         },
         {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("4")}},
         "Lote"},
        {"linha A0001 × 6 de uma entrada que a outra cancelou",
         [&] { almoxarifado::Cancelar(o, k, QStringLiteral("devolvida"), QStringLiteral("RUI"), kDataHoje); },
         [&](auto digitar) {
             k = almoxarifado::NovaEntrada(this->d, QStringLiteral("ANA"), kDataHoje);
             this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET Fornecedor = '00001', Despesa = '3.01' WHERE Chave = ?"), {k});
             // One line already, so the cancellation cancels instead of deleting.
             this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                           {{"Chave1", k}, {"Produto", "A0002"}, {"Quantidade", 1.0}, {"Preco", 1.0}, {"Tipo", "Entrada"},
                            {"Data", kDataHoje}, {"Cancelado", "F"}});
             TFEntradaAlmoxarifado j(this->d);
             ASSERT_TRUE(janelateste::Abrir(j));
             ASSERT_TRUE(j.TEntrada.Locate(QStringLiteral("Chave"), k));
             j.TotalizarEntrada();
             digitar(j.DBGItens, j.TItens);
             EXPECT_EQ(j.TItens.state(), db::State::Browse);
             EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em ")) << j.LTotal->text().toStdString();
             EXPECT_DOUBLE_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001")), -4);
         },
         {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("6")}, {"Preco", QStringLiteral("3")}},
         "Preco"},
        {"linha P1 × 2 de uma transferência que a outra confirmou",
         [&] { transferencia::Confirmar(o, Direcao::Saida, k); },
         [&](auto digitar) {
             k = transferencia::CriarCabecalho(this->d, Direcao::Saida);
             TFTransferencia j(this->d, this->d, Direcao::Saida, QStringLiteral("02"));
             j.CarregarCabecalhos(k);
             ASSERT_EQ(j.ChaveAtual(), k);
             digitar(j.DBGrid1, j.TLinhas);
             EXPECT_NE(j.TLinhas.state(), db::State::Insert);
             // The head is gone from the list.
             EXPECT_NE(j.ChaveAtual(), k);
         },
         {{"Produto", QStringLiteral("P1")}, {"Quantidade", QStringLiteral("2")}},
         "Quantidade"},
        {"linha P1 × 2 de uma transferência que a outra excluiu",
         [&] { transferencia::ExcluirCabecalho(o, Direcao::Entrada, k); },
         [&](auto digitar) {
             k = transferencia::CriarCabecalho(this->d, Direcao::Entrada);
             TFTransferencia j(this->d, this->d, Direcao::Entrada, QStringLiteral("02"));
             j.CarregarCabecalhos(k);
             ASSERT_EQ(j.ChaveAtual(), k);
             digitar(j.DBGrid1, j.TLinhas);
             EXPECT_NE(j.TLinhas.state(), db::State::Insert);
             EXPECT_NE(j.ChaveAtual(), k);
         },
         {{"Produto", QStringLiteral("P1")}, {"Quantidade", QStringLiteral("2")}},
         "Quantidade"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.janela([&](ui::GradeEdicao* g, db::Dataset& linhas) {
            // A starts the line, B closes the document, A ends the line.
            if (linhas.state() != db::State::Insert) linhas.Insert();
            c.b();
            const QStringList antes = this->retrato();
            this->respostas.limpar();
            estoqueteste::DigitarLinha(g, linhas, c.celulas, c.ultima);
            EXPECT_TRUE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u" / ").toStdString();
            EXPECT_EQ(this->retrato(), antes);
        });
    }
}

TYPED_TEST(LinhasSobDocumentoFechado, ACabecaDaSaidaEASuasLinhasFicamComAMesmaData)
{
    db::Database& o = *this->outra;
    const QDate antiga(2026, 3, 2), nova(2026, 3, 9);
    const QString k = almoxarifado::NovaSaida(this->d, QStringLiteral("ANA"), antiga);
    almoxarifado::InserirLinhaSaida(this->d, k, QStringLiteral("A0001"), 1);
    TFSaidaAlmoxarifado a(this->d), b(o);
    for (TFSaidaAlmoxarifado* j : {&a, &b}) {
        ASSERT_TRUE(janelateste::Abrir(*j));
        ASSERT_TRUE(j->TSaida.Locate(QStringLiteral("Chave"), k));
    }
    const auto datasDasLinhas = [&] {
        QList<QDate> r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Data FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída' ORDER BY Chave2"), {k});
        while (q->next()) r << db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, q->value(0)).toDateTime().date();
        return r;
    };
    const auto aMudaAData = [&] {
        a.TSaida.Edit();
        a.TSaida.FieldByName(QStringLiteral("Data")).SetAsDate(nova);
        ASSERT_TRUE(a.Gravar());
    };

    // B's line completed from the old date, then A's save lands before B's
    // write: B is refused and every line has the head's new date.
    const db::Dataset::Event regraDaLinha = b.TItens.BeforePost;
    b.TItens.BeforePost = [regra = regraDaLinha, &aMudaAData](db::Dataset& d) {
        regra(d);
        aMudaAData();
    };
    this->respostas.limpar();
    estoqueteste::DigitarLinha(b.DBGItens, b.TItens, {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("4")}},
                               "Lote");
    EXPECT_TRUE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(datasDasLinhas(), QList<QDate>{nova});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto = 'A0002'")).toInt(), 0);

    // B types the line again: it takes the new date. Saving the head again
    // with another date moves every line with it.
    b.TItens.BeforePost = regraDaLinha;
    if (b.TItens.state() != db::State::Browse) b.TItens.Cancel();
    this->respostas.limpar();
    estoqueteste::DigitarLinha(b.DBGItens, b.TItens, {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("4")}},
                               "Lote");
    EXPECT_FALSE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(datasDasLinhas(), (QList<QDate>{nova, nova}));
    a.TSaida.Edit();
    a.TSaida.FieldByName(QStringLiteral("Data")).SetAsDate(antiga);
    ASSERT_TRUE(a.Gravar());
    EXPECT_EQ(datasDasLinhas(), (QList<QDate>{antiga, antiga}));
}

}
