// The freight document window driven through its handlers, headless.
#include "core/AjustesInstalacao.h"
#include "BancoVendas.h"
#include "PedidoEnviado.h"

#include "core/Comandos.h"
#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/DuplicataFrete.h"
#include "sales/UVendas2.h"
#include "sales/EmissaoCTe.h"
#include "core/Perfil.h"
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <functional>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleOptionComboBox>
#include <QTableView>

class Janela : public BancoVendas {
protected:
    void SetUp() override
    {
        BancoVendas::SetUp();
        exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Mensagem) VALUES ('Transportes', 'Frete pago')"));
        exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('MG', 7)"));
        exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('SP', 18)"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF, AdValorem, SecCat, Despacho, Pedagio, "
                            "Outros, ValorVol, Ademe, Awb, Prazo) VALUES "
                            "('00001', 'Remetente SA', 'REM', 'SP', 1, 11, 12, 13, 14, 2, 15, 16, '01'),"
                            "('00002', 'Destino Ltda', 'DEST', 'MG', 3, 21, 22, 23, 24, 4, 25, 26, '02')"));
        exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, PlacaCavalo, PlacaCarreta) VALUES "
                            "('00001', 'Motorista', 5, 6), ('00002', 'Sem placas', NULL, NULL)"));
    }
    std::unique_ptr<TFVendas2> abrir() { return std::make_unique<TFVendas2>(d); }
    db::Field& campo(TFVendas2& w, const char* n) { return w.TVendas.FieldByName(QString::fromLatin1(n)); }
    // A new document the recipient pays in the instalments of payment method "01".
    void novoAPrazo(TFVendas2& w, const char* outros)
    {
        w.BBIncluirClick();
        campo(w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
        campo(w, "Cliente").SetAsString(QStringLiteral("00002"));
        campo(w, "TpRecebimento").SetAsString(QStringLiteral("01"));
        campo(w, "Outros").SetAsString(QString::fromLatin1(outros));
    }
    RespostasRoteirizadas respostas;
};

TEST_F(Janela, NewDocumentStartsWithItsDefaultsAndTakesItsKeyWhenPosted)
{
    auto w = abrir();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Conhecimento"));
    w->BBIncluirClick();
    EXPECT_EQ(campo(*w, "ER").AsString(), QStringLiteral("F"));
    EXPECT_EQ(campo(*w, "Devolucao").AsString(), QStringLiteral("F"));
    EXPECT_EQ(campo(*w, "Cotacao").AsString(), QStringLiteral("F"));
    EXPECT_EQ(campo(*w, "Desconto").AsString(), QStringLiteral("F"));
    EXPECT_EQ(campo(*w, "Observacoes").AsString(), QStringLiteral("Frete pago"));
    w->EEmissaoExit();
    EXPECT_EQ(campo(*w, "Emissao").AsDate(), QDate::currentDate());

    // While inserting, the window does not close.
    QCloseEvent fechar;
    QCoreApplication::sendEvent(w.get(), &fechar);
    EXPECT_FALSE(fechar.isAccepted());
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível fechar inserindo ou editando registro"));

    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(campo(*w, "Chave").AsString(), QStringLiteral("00001"));
    EXPECT_EQ(campo(*w, "Documento").AsString(), QStringLiteral("00001"));
    QCloseEvent fechar2;
    QCoreApplication::sendEvent(w.get(), &fechar2);
    EXPECT_TRUE(fechar2.isAccepted());
}

// A clerk enters documents one after another: each keeps its own stock row
// and instalments, and nothing of the previous one shows while a new one is typed.
TEST_F(Janela, DocumentsInARowEachKeepTheirOwnStockRowAndInstalments)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    auto w = abrir();
    auto linhas = [&](QAbstractItemModel* m) { return m->rowCount() - (m == w->DBGCAR()->model() && w->DBGCAR()->Editavel() ? 1 : 0); };
    auto totalFrete = [&] { return qobject_cast<QLineEdit*>(w->Controle(QStringLiteral("DBETotalFrete")))->text(); };
    auto novo = [&](const char* outros, int volumes) {
        w->BBIncluirClick();
        EXPECT_EQ(w->TEstoque.state(), db::State::Insert);
        EXPECT_TRUE(w->TEstoque.FieldByName(QStringLiteral("Unidade")).IsNull());
        EXPECT_TRUE(w->TEstoque.FieldByName(QStringLiteral("Chave1")).IsNull());
        EXPECT_TRUE(w->TNFVenda.IsEmpty());
        EXPECT_TRUE(w->TCAReceber.IsEmpty());
        EXPECT_EQ(w->DBGNotas()->Modelo()->linhasGravadas(), 0);
        EXPECT_EQ(linhas(w->DBGCAR()->model()), 0);
        EXPECT_TRUE(w->ETotal()->text().isEmpty());   // not the previous document's total
        EXPECT_EQ(totalFrete(), QStringLiteral("0,00"));
        campo(*w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
        campo(*w, "Cliente").SetAsString(QStringLiteral("00002"));
        campo(*w, "TpRecebimento").SetAsString(QStringLiteral("01"));
        campo(*w, "UF").SetAsString(QStringLiteral("T"));
        campo(*w, "Outros").SetAsString(QString::fromLatin1(outros));
        EXPECT_EQ(totalFrete(), QString::fromLatin1(outros) + QStringLiteral(",00"));
        w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
        w->TEstoque.FieldByName(QStringLiteral("Unidade")).SetAsFloat(volumes);
    };
    auto estoque = [&] {
        QStringList r;
        auto q = db::sql::exec(d, QStringLiteral("SELECT Chave1, Documento, Unidade FROM Estoque ORDER BY Chave1"));
        while (q->next()) r << QStringLiteral("%1|%2|%3").arg(q->value(0).toString(), q->value(1).toString()).arg(q->value(2).toDouble());
        return r;
    };
    auto parcelas = [&] {
        QStringList r;
        auto q = db::sql::exec(d, QStringLiteral("SELECT Chave, Documento, Valor FROM CAReceber ORDER BY Chave"));
        while (q->next()) r << QStringLiteral("%1|%2|%3").arg(q->value(0).toString(), q->value(1).toString()).arg(q->value(2).toDouble());
        return r;
    };

    novo("100", 7);
    ASSERT_TRUE(w->BBGravarClick());
    novo("50", 3);
    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(estoque(), (QStringList{"00001|00001|7", "00002|00002|3"}));
    EXPECT_EQ(parcelas(), (QStringList{"00001|00001P1/1|100", "00002|00002P1/1|50"}));
    // The window shows the second document's own rows.
    EXPECT_EQ(w->TEstoque.FieldByName(QStringLiteral("Chave1")).AsString(), QStringLiteral("00002"));
    EXPECT_EQ(w->TCAReceber.RecordCount(), 1);
    EXPECT_EQ(w->TCAReceber.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));

    // A new document cancelled, then another one posted.
    novo("80", 9);
    w->BBCancelarClick();
    EXPECT_EQ(w->TEstoque.FieldByName(QStringLiteral("Chave1")).AsString(), QStringLiteral("00002"));
    novo("20", 1);
    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(estoque(), (QStringList{"00001|00001|7", "00002|00002|3", "00003|00003|1"}));
    EXPECT_EQ(parcelas().size(), 3);

    // Editing the first after the others changes only the first.
    ASSERT_TRUE(w->TVendas.Locate(QStringLiteral("Chave"), QStringLiteral("00001")));
    ASSERT_TRUE(w->BBAlterarClick());
    EXPECT_EQ(w->TEstoque.FieldByName(QStringLiteral("Chave1")).AsString(), QStringLiteral("00001"));
    w->TEstoque.FieldByName(QStringLiteral("Unidade")).SetAsFloat(8);
    campo(*w, "Outros").SetAsString(QStringLiteral("120"));
    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(estoque(), (QStringList{"00001|00001|8", "00002|00002|3", "00003|00003|1"}));
    EXPECT_EQ(parcelas(), (QStringList{"00001|00001P1/1|120", "00002|00002P1/1|50", "00003|00003P1/1|20"}));
}

// "Total frete" and the total label show the same figure after every change,
// typed or set by a rule, of the document or of its stock row.
TEST_F(Janela, TotalFreteAndTheLabelFollowEveryChange)
{
    // The recipient's payment method, which the document takes.
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('02', 'A PRAZO', 30)"));
    auto w = abrir();
    auto* total = qobject_cast<QLineEdit*>(w->Controle(QStringLiteral("DBETotalFrete")));
    ASSERT_TRUE(total);
    w->BBIncluirClick();
    campo(*w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
    campo(*w, "UF").SetAsString(QStringLiteral("T"));   // "F. Peso": the label shows the total
    struct Passo { const char* oQue; std::function<void()> muda; const char* total; };
    const Passo passos[] = {
        {"F. Valor da linha", [&] { w->TEstoque.FieldByName(QStringLiteral("CCadastro")).SetAsString(QStringLiteral("40")); }, "40,00"},
        {"Outros", [&] { campo(*w, "Outros").SetAsString(QStringLiteral("10")); }, "50,00"},
        {"Valor NF", [&] { campo(*w, "ValorNF").SetAsString(QStringLiteral("1000")); }, "50,00"},
        {"Ad. Valorem", [&] { campo(*w, "AdValorem").SetAsFloat(1); }, "60,00"},
        {"padrões do destinatário", [&] {
             campo(*w, "FretePorConta").SetAsString(QStringLiteral("Destinatário"));
             campo(*w, "Cliente").SetAsString(QStringLiteral("00002"));   // 3 %, 21 + 22 + 23 + 24 + 25 + 26
         }, "211,00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.oQue);
        p.muda();
        EXPECT_EQ(total->text(), QString::fromLatin1(p.total));
        EXPECT_TRUE(w->ETotal()->text().endsWith(QStringLiteral(" ") + QString::fromLatin1(p.total))) << w->ETotal()->text().toStdString();
    }
    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(total->text(), QStringLiteral("211,00"));
    EXPECT_TRUE(w->ETotal()->text().endsWith(QStringLiteral(" 211,00")));
    // The weight boxes say what they hold.
    EXPECT_EQ(w->Controle(QStringLiteral("DBEFPeso"))->toolTip(), QStringLiteral("Peso total do frete"));
    EXPECT_EQ(w->Controle(QStringLiteral("DBEVPeso"))->toolTip(), QStringLiteral("Valor do peso unitário"));
}

// Two documents priced by "F. Valor": moving back and forth, and after the
// window is opened again, "Total frete" and the label show the current
// document's own total, never the one the clerk came from.
TEST_F(Janela, EachDocumentShowsItsOwnTotalBackAndForthAndAfterARestart)
{
    auto w = abrir();
    QStringList chaves;
    for (const char* valor : {"500", "800"}) {
        w->BBIncluirClick();
        campo(*w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
        campo(*w, "Devolucao").SetAsString(QStringLiteral("T"));
        w->TEstoque.FieldByName(QStringLiteral("CCadastro")).SetAsString(QString::fromLatin1(valor));
        ASSERT_TRUE(w->BBGravarClick());
        chaves << campo(*w, "Chave").AsString();
    }
    auto confere = [&](TFVendas2& j, const char* esperado, const char* onde) {
        auto* total = qobject_cast<QLineEdit*>(j.Controle(QStringLiteral("DBETotalFrete")));
        ASSERT_TRUE(total);
        EXPECT_EQ(total->text(), QString::fromLatin1(esperado)) << onde;
        EXPECT_TRUE(j.ETotal()->text().endsWith(QStringLiteral(" ") + QString::fromLatin1(esperado)))
            << onde << " " << j.ETotal()->text().toStdString();
        EXPECT_EQ(j.TVendas.FieldByName(QStringLiteral("Base")).AsCurrency(),
                  *Currency::parse(QString::fromLatin1(esperado)))
            << onde;
    };
    const struct { const char* onde; std::function<void(TFVendas2&)> mover; const char* total; } passos[] = {
        {"primeiro", [](TFVendas2& j) { j.TVendas.First(); }, "500,00"},
        {"próximo", [](TFVendas2& j) { j.TVendas.Next(); }, "800,00"},
        {"anterior", [](TFVendas2& j) { j.TVendas.Prior(); }, "500,00"},
        {"último", [](TFVendas2& j) { j.TVendas.Last(); }, "800,00"},
    };
    for (int vez = 0; vez < 2; ++vez) {
        for (const auto& p : passos) {
            p.mover(*w);
            confere(*w, p.total, p.onde);
        }
        w.reset();   // closed and opened again
        w = abrir();
        confere(*w, "800,00", "reaberta");
    }
}

// The instalment grid takes what the clerk types, under the rules of the
// instalments: the right for past documents, the defaults on save, the
// refusal to delete what the cash book holds.
TEST_F(Janela, InstalmentGridTakesChequesAndDueDatesUnderItsRules)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
    exec(QStringLiteral("UPDATE Cad_Clientes SET Portador = '07' WHERE Cliente = '00002'"));
    exec(QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('07', 'BANCO DO CLIENTE')"));
    auto w = abrir();
    novoAPrazo(*w, "100");
    ASSERT_TRUE(w->BBGravarClick());
    auto* grade = w->DBGCAR();
    ASSERT_EQ(w->TCAReceber.RecordCount(), 1);
    EXPECT_TRUE(grade->model()->flags(grade->model()->index(0, 4)) & Qt::ItemIsEditable);

    // Cheque and due date typed into the posted instalment.
    EXPECT_TRUE(grade->GravarCelula(0, 4, QStringLiteral("000123")));
    EXPECT_TRUE(grade->GravarCelula(0, 3, QStringLiteral("15/01/2031")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cheque FROM CAReceber")).toString(), QStringLiteral("000123"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Vencimento FROM CAReceber")).toString(), QStringLiteral("2031-01-15"));

    // A new line: the payment method at once, the rest when saved.
    EXPECT_TRUE(grade->GravarCelula(1, 5, QStringLiteral("25")));
    auto q = db::sql::exec(d, QStringLiteral("SELECT Tipo, Chave, Documento, Cliente, Portador, Valor2, VLOriginal, "
                                             "Origem, Criador, Emissao FROM CAReceber ORDER BY Chave2 DESC"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("01"));
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("00001"));
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("00001"));
    EXPECT_EQ(q->value(3).toString(), QStringLiteral("00002"));
    EXPECT_EQ(q->value(4).toString(), QStringLiteral("07"));
    EXPECT_EQ(q->value(5).toDouble(), 25.0);
    EXPECT_EQ(q->value(6).toDouble(), 25.0);
    EXPECT_EQ(q->value(7).toString(), QStringLiteral("0"));
    EXPECT_EQ(q->value(8).toString(), QStringLiteral("V"));
    EXPECT_EQ(q->value(9).toString(), QDate::currentDate().toString(Qt::ISODate));
    q->finish();

    // The cash book holds the first: it is not deleted, by the grid's Ctrl+Delete either.
    w->TCAReceber.First();
    exec(QStringLiteral("INSERT INTO Caixa (Data, Chave2, Chave3, Origem, Valor) VALUES (?, '00001', ?, 'CAR', 1)"),
         {QDateTime::currentDateTime().toString(Qt::ISODate), w->TCAReceber.FieldByName(QStringLiteral("Chave2")).AsInteger()});
    respostas.responder(ui::Botao::Sim);
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(grade, &ctrlDel);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível excluir, em uso no caixa"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber")).toInt(), 2);
    w->TCAReceber.Last();
    EXPECT_TRUE(w->TCAReceber.Delete());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber")).toInt(), 1);

    // A document issued before today: its instalments are edited only with the right.
    exec(QStringLiteral("UPDATE Vendas SET Emissao = '2020-01-02 00:00:00.000'"));
    w->TVendas.Refresh();
    respostas.limpar();
    EXPECT_FALSE(grade->GravarCelula(0, 4, QStringLiteral("999")));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cheque FROM CAReceber")).toString(), QStringLiteral("000123"));
    conceder(Direito::Cancelar);
    EXPECT_TRUE(grade->GravarCelula(0, 4, QStringLiteral("999")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cheque FROM CAReceber")).toString(), QStringLiteral("999"));
}

// While a stored document is edited, a new issue date, "F. Valor" checked,
// another recipient or payment method write nothing yet: the posting moves
// the stock row and the instalments and builds them again, in its own
// transaction; a cancelled edit leaves every row as it was.
TEST_F(Janela, FreightByValueAndIssueDateMoveTheInstalmentsWhenPosted)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02) VALUES ('03', 'DUAS VEZES', 30, 60)"));
    auto w = abrir();
    novoAPrazo(*w, "100");
    ASSERT_TRUE(w->BBGravarClick());
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber")).toInt(), 1);
    const auto linhas = [&] {
        return RetratoDasLinhas(d, {"SELECT Chave2, Emissao, Cliente, Tipo, Valor, Cancelado FROM CAReceber ORDER BY Chave2",
                                    "SELECT Chave2, Data, Cliente FROM Estoque ORDER BY Chave2"});
    };
    const QStringList antes = linhas();
    const QDate nova = QDate::currentDate().addDays(3);
    auto alterar = [&] {
        ASSERT_TRUE(w->BBAlterarClick());
        campo(*w, "Emissao").SetAsDateTime(nova.startOfDay());
        campo(*w, "Devolucao").SetAsString(QStringLiteral("T"));
        campo(*w, "Cliente").SetAsString(QStringLiteral("00001"));
        campo(*w, "TpRecebimento").SetAsString(QStringLiteral("03"));
        EXPECT_EQ(linhas(), antes);
    };
    alterar();
    w->BBCancelarClick();
    EXPECT_EQ(linhas(), antes);
    alterar();
    ASSERT_TRUE(w->BBGravarClick());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Tipo = '03'")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT MIN(Emissao) FROM CAReceber")).toString(), nova.toString(Qt::ISODate));
    EXPECT_TRUE(valor(QStringLiteral("SELECT Data FROM Estoque")).toString().startsWith(nova.toString(Qt::ISODate)));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM Estoque")).toString(), u"00001");
}

// An empty payment method takes the one the shared payment-method list stands on.
TEST_F(Janela, EmptyPaymentMethodTakesTheSharedListsCurrentOne)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A VISTA', 0), "
                        "('02', 'A PRAZO', 30)"));
    TDataModule1 dm(d, d, bd::TipoBanco::Standard);
    DataModule1 = &dm;
    dm.TFaturadores.Open();
    ASSERT_TRUE(dm.TFaturadores.Locate(QStringLiteral("Faturador"), QStringLiteral("02")));
    {
        auto w = abrir();
        w->BBIncluirClick();
        campo(*w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
        campo(*w, "Outros").SetAsString(QStringLiteral("100"));
        EXPECT_TRUE(w->BBGravarClick());
        EXPECT_EQ(campo(*w, "TpRecebimento").AsString(), QStringLiteral("02"));
        EXPECT_EQ(valor(QStringLiteral("SELECT Tipo FROM CAReceber")).toString(), QStringLiteral("02"));
    }
    DataModule1 = nullptr;
}

// Air cargo: entering "Ad. Valorem" or "Despacho" while 0 takes the company's rate.
TEST_F(Janela, Profile427RatesDefaultFromTheCompany)
{
    exec(QStringLiteral("UPDATE Cad_Empresa SET TaxaMinima = 2.5, TaxaRedespacho = 30"));
    auto entrar = [](QWidget* caixa) {
        QFocusEvent foco(QEvent::FocusIn);
        QCoreApplication::sendEvent(caixa, &foco);
    };
    for (int perfilNumero : {0, 427}) {
        SCOPED_TRACE(perfilNumero);
        perfil::Iniciar(perfilNumero);
        auto w = abrir();
        QWidget* adValorem = w->Controle(QStringLiteral("DBEAdValorem"));
        QWidget* despacho = w->Controle(QStringLiteral("DBEDespacho"));
        ASSERT_TRUE(adValorem && despacho);
        entrar(adValorem);   // browsing: nothing to change
        w->BBIncluirClick();
        entrar(adValorem);
        entrar(despacho);
        const bool aereo = perfilNumero == 427;
        EXPECT_DOUBLE_EQ(campo(*w, "AdValorem").AsFloat(), aereo ? 2.5 : 0);
        EXPECT_EQ(campo(*w, "Despacho").AsCurrency(), aereo ? Currency::fromInt(30) : Currency());
        // A value already typed stays.
        campo(*w, "AdValorem").SetAsFloat(4);
        campo(*w, "Despacho").SetAsString(QStringLiteral("7"));
        entrar(adValorem);
        entrar(despacho);
        EXPECT_DOUBLE_EQ(campo(*w, "AdValorem").AsFloat(), 4);
        EXPECT_EQ(campo(*w, "Despacho").AsCurrency(), Currency::fromInt(7));
        w->BBCancelarClick();
    }
    // An empty company rate for the dispatch leaves it at 0.
    exec(QStringLiteral("UPDATE Cad_Empresa SET TaxaRedespacho = NULL"));
    auto w = abrir();
    w->BBIncluirClick();
    entrar(w->Controle(QStringLiteral("DBEDespacho")));
    EXPECT_TRUE(campo(*w, "Despacho").AsCurrency() == Currency());
    w->BBCancelarClick();
}

TEST_F(Janela, RepeatedNumberIsRefusedWhenTheBoxIsLeft)
{
    exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Emissao) VALUES ('00009', '500', ?)"),
         {QDateTime::currentDateTime().toString(Qt::ISODate)});
    auto w = abrir();
    w->BBIncluirClick();
    campo(*w, "Documento").SetAsString(QStringLiteral("500"));
    EXPECT_FALSE(w->EDocumentoExit());
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Documento já utilizado"));
    // Posting checks again, in the posting transaction.
    EXPECT_FALSE(w->BBGravarClick());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);
    campo(*w, "Documento").SetAsString(QStringLiteral("501"));
    EXPECT_TRUE(w->EDocumentoExit());
    EXPECT_TRUE(w->BBGravarClick());
}

TEST_F(Janela, PartiesLoadTheDefaultsOfThePayer)
{
    auto w = abrir();
    struct Caso { const char* frete; const char* parte; const char* codigo; double adValorem; int secCat, ademe; const char* prazo; };
    const Caso casos[] = {
        {"Destinatário", "Cliente", "00002", 3, 21, 25, "02"},    // nine defaults
        {"Remetente", "Remetente", "00001", 1, 11, 0, "01"},      // seven: no Ademe, no Awb
        {"Tomador de serviço", "Cliente", "00002", 0, 0, 0, ""},  // no party loads
        {"Cosignatário", "Cosignatario", "00002", 3, 21, 25, "02"},
        {"Redespacho", "Redespacho", "00001", 1, 11, 15, "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.frete);
        w->BBIncluirClick();
        campo(*w, "FretePorConta").SetAsString(QString::fromUtf8(c.frete));
        campo(*w, c.parte).SetAsString(QString::fromLatin1(c.codigo));
        EXPECT_DOUBLE_EQ(campo(*w, "AdValorem").AsFloat(), c.adValorem);
        EXPECT_EQ(campo(*w, "SecCat").AsCurrency(), Currency::fromInt(c.secCat));
        EXPECT_EQ(campo(*w, "Ademe").AsCurrency(), Currency::fromInt(c.ademe));
        EXPECT_EQ(campo(*w, "TpRecebimento").AsString(), QString::fromLatin1(c.prazo));
        w->BBCancelarClick();
    }
    // The recipient always rewrites the rate; CFOP "02" sets 12 afterwards.
    w->BBIncluirClick();
    campo(*w, "FretePorConta").SetAsString(QStringLiteral("Remetente"));
    campo(*w, "Cliente").SetAsString(QStringLiteral("00002"));
    EXPECT_DOUBLE_EQ(campo(*w, "ICMS").AsFloat(), 7);
    campo(*w, "CFOP").SetAsString(QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(campo(*w, "ICMS").AsFloat(), 12);
    campo(*w, "Cliente").SetAsString(QStringLiteral("00001"));
    EXPECT_DOUBLE_EQ(campo(*w, "ICMS").AsFloat(), 18);
    // The driver brings his plates, 0 when he has none.
    campo(*w, "Vendedor2").SetAsString(QStringLiteral("00001"));
    EXPECT_EQ(campo(*w, "PlacaCavalo").AsInteger(), 5);
    EXPECT_EQ(campo(*w, "PlacaCarreta").AsInteger(), 6);
    campo(*w, "Vendedor2").SetAsString(QStringLiteral("00002"));
    EXPECT_EQ(campo(*w, "PlacaCavalo").AsInteger(), 0);
    EXPECT_EQ(campo(*w, "PlacaCarreta").AsInteger(), 0);
    // The pickup state narrows the cities; "F. Peso" ("T") leaves none.
    exec(QStringLiteral("INSERT INTO MunicipiosIBGE (IBGECidade, Cidade, UF) VALUES ('3106200', 'Belo Horizonte', 'MG'),"
                        "('3550308', 'São Paulo', 'SP')"));
    campo(*w, "UF").SetAsString(QStringLiteral("MG"));
    EXPECT_EQ(w->TMunicipiosIBGE.RecordCount(), 1);
    campo(*w, "UF").SetAsString(QStringLiteral("T"));
    EXPECT_EQ(w->TMunicipiosIBGE.RecordCount(), 0);
    w->BBCancelarClick();
    EXPECT_EQ(w->TMunicipiosIBGE.RecordCount(), 2);
}

TEST_F(Janela, EditingAPastDocumentNeedsTheRight)
{
    exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Emissao) VALUES ('00001', '1', '2020-01-02 00:00:00.000')"));
    auto w = abrir();
    EXPECT_FALSE(w->BBAlterarClick());
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
    EXPECT_EQ(w->TVendas.state(), db::State::Browse);
    conceder(Direito::Cancelar);
    EXPECT_TRUE(w->BBAlterarClick());
    w->BBCancelarClick();
    // The posted document stays: cancelling an edit removes nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);
}

TEST_F(Janela, PrintedFlagFollowsItsOwnRight)
{
    auto w = abrir();
    EXPECT_TRUE(w->DBCBImpresso()->SomenteLeitura);
    conceder(Direito::Administrar);
    EXPECT_TRUE(abrir()->DBCBImpresso()->SomenteLeitura);   // administrators included
    conceder(Direito::AlterarImpresso);
    EXPECT_FALSE(abrir()->DBCBImpresso()->SomenteLeitura);
}

TEST_F(Janela, CancellingANewDocumentRemovesOnlyThatRowWithoutMovement)
{
    exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Emissao) VALUES ('00050', '50', '2030-01-01 00:00:00.000')"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    auto w = abrir();
    // Without the posting rules the new document is written bare, as a
    // document whose posting stored no service row.
    auto regras = w->RegrasDeLancamento;
    w->RegrasDeLancamento = {};
    w->BBIncluirClick();
    ASSERT_TRUE(w->DBGNotasEnter());   // the grid posts the new document first
    const QString chave = campo(*w, "Chave").AsString();
    EXPECT_EQ(chave, QStringLiteral("00001"));
    // An NF-e row stored for it (one typed would post the document with
    // its service row).
    exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Valor) VALUES (?, '35230112345678000199550010000012341000012345', 1500.25)"),
         {chave});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 1);
    ASSERT_TRUE(w->BBAlterarClick());
    w->BBCancelarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Chave = ?"), {chave}).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);   // the other stays

    // With the posting rules the document gets its service row and stays;
    // leaving the grid carries the NF-e sum into the document.
    w->RegrasDeLancamento = regras;
    w->BBIncluirClick();
    w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    ASSERT_TRUE(w->DBGNotasEnter());
    const QString segunda = campo(*w, "Chave").AsString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Tipo = 'Saída2'"), {segunda}).toInt(), 1);
    EXPECT_TRUE(w->DBGNotas()->Digitar(0, 0, QStringLiteral("35230112345678000199550010000056781000056789")));
    EXPECT_TRUE(w->DBGNotas()->Digitar(0, 2, QStringLiteral("320")));
    w->DBGNotasExit();
    EXPECT_EQ(campo(*w, "ValorNF").AsCurrency(), Currency::fromInt(320));
    ASSERT_TRUE(w->BBAlterarClick());
    w->BBCancelarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Chave = ?"), {segunda}).toInt(), 1);
}

// A text typed into the NF-e grid that is no NF-e of the document is
// refused there, with the message saying why, and nothing is written: a key
// whose check digit does not match, an NFC-e's key (model 65), a paper
// invoice's number, the key of an NF-e the document already carries (typed
// on a new row or over another row). Another NF-e goes in.
TEST_F(Janela, NFeGridTakesOnlyDistinctNFeKeys)
{
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    auto w = abrir();
    w->BBIncluirClick();
    w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    ASSERT_TRUE(w->DBGNotasEnter());
    const QString chave = campo(*w, "Chave").AsString();
    const QString primeira = QStringLiteral("35230112345678000199550010000012341000012345");
    const QString segunda = QStringLiteral("35230112345678000199550010000056781000056789");
    EXPECT_TRUE(w->DBGNotas()->Digitar(0, 0, primeira));
    // The clerk goes on to the next row: the first is posted.
    w->DBGNotas()->setCurrentIndex(w->DBGNotas()->model()->index(1, 0));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 1);
    const struct {
        int linha;
        const char* texto;
        const char* motivo;
    } recusadas[] = {
        {1, "35230112345678000199550010000012341000012346", "dígito verificador"},
        {1, "35230112345678000199650010000012341000012348", "modelo 65"},
        {1, "001234", "44 dígitos"},
        {1, "35230112345678000199550010000012341000012345", "já está neste conhecimento"},
    };
    for (const auto& r : recusadas) {
        SCOPED_TRACE(r.texto);
        respostas.limpar();
        EXPECT_FALSE(w->DBGNotas()->Digitar(r.linha, 0, QString::fromLatin1(r.texto)));
        EXPECT_TRUE(respostas.ultimo().contains(QString::fromUtf8(r.motivo))) << respostas.ultimo().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 1);
    }
    respostas.limpar();
    EXPECT_TRUE(w->DBGNotas()->Digitar(1, 0, segunda));
    w->DBGNotasExit();
    EXPECT_EQ(respostas.textos(), QStringList());
    // The second row changed into the first's key: refused, it keeps its own.
    EXPECT_FALSE(w->DBGNotas()->Digitar(1, 0, primeira));
    w->DBGNotasExit();
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("já está neste conhecimento")));
    EXPECT_EQ(valor(QStringLiteral("SELECT NF FROM NFVenda WHERE Chave = ? ORDER BY Chave2 DESC"), {chave}).toString(), segunda);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 2);
    // The writer refuses what a window's own check would let through.
    EXPECT_EQ(sales::RecusaNotaDoConhecimento(d, chave, 0, segunda),
              QStringLiteral("A NF-e %1 já está neste conhecimento.").arg(segunda));
    EXPECT_EQ(sales::RecusaNotaDoConhecimento(d, QStringLiteral("99999"), 0, segunda), QString());
}

TEST_F(Janela, SearchesByEachMode)
{
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Pedido, Emissao) VALUES (?, ?, ?, ?, ?)"),
             {QStringLiteral("0000%1").arg(i), QStringLiteral("D%1").arg(i), QStringLiteral("0000%1").arg(4 - i),
              QStringLiteral("P%1").arg(i), QDate(2026, 1, i)});
    exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF) VALUES ('00001', 'AB123'), ('00003', 'XX123'), ('00002', 'Z')"));
    auto w = abrir();
    auto chave = [&] { return campo(*w, "Chave").AsString(); };
    EXPECT_EQ(w->SBLocalizar()->text(), QStringLiteral("Localizar por: Emissão"));
    EXPECT_TRUE(w->ELocCliente()->isEnabled());
    w->ELocClienteChange(QStringLiteral("02/01/2026"));
    EXPECT_EQ(chave(), QStringLiteral("00002"));

    const char* legendas[] = {"Localizar por: Documento", "Localizar por: NF", "Localizar por: Cliente",
                              "Localizar por: Emissão"};
    w->SBLocalizarClick();
    EXPECT_EQ(w->SBLocalizar()->text(), QString::fromUtf8(legendas[0]));
    w->ELocClienteChange(QStringLiteral("D3"));
    EXPECT_EQ(chave(), QStringLiteral("00003"));
    w->ELocClienteChange(QStringLiteral("D"));   // no exact match: stays
    EXPECT_EQ(chave(), QStringLiteral("00003"));

    w->SBLocalizarClick();
    EXPECT_EQ(w->SBLocalizar()->text(), QString::fromUtf8(legendas[1]));
    w->TVendas.First();
    w->ELocCliente()->setText(QStringLiteral("123"));
    w->ELocClienteKeyEnter();
    EXPECT_EQ(chave(), QStringLiteral("00003"));   // after P1 comes P3
    w->ELocClienteKeyEnter();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Não há correspondência."));
    EXPECT_EQ(chave(), QStringLiteral("00003"));

    w->SBLocalizarClick();
    EXPECT_EQ(w->SBLocalizar()->text(), QString::fromUtf8(legendas[2]));
    w->ELocClienteChange(QStringLiteral("00003"));
    EXPECT_EQ(chave(), QStringLiteral("00001"));

    w->SBLocalizarClick();
    EXPECT_EQ(w->SBLocalizar()->text(), QString::fromUtf8(legendas[3]));
    EXPECT_FALSE(w->ELocCliente()->isEnabled());
}

TEST_F(Janela, HandOversAndLookupsNotYetBuiltSaySo)
{
    auto w = abrir();
    w->BBIncluirClick();
    comandos::Remover(QStringLiteral("TFClientes"));
    w->ClientesClick();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
    // A picked client goes into the party whose box has the focus.
    comandos::RegistrarConsulta(QStringLiteral("TFClientes"),
                                [] { return std::optional(ui::Escolha(QStringLiteral("00002"))); });
    w->FocoParte = TFVendas2::Foco::Destinatario;
    w->ClientesClick();
    EXPECT_EQ(campo(*w, "Cliente").AsString(), QStringLiteral("00002"));
    w->FocoParte = TFVendas2::Foco::Nenhum;
    w->ClientesClick();
    EXPECT_TRUE(campo(*w, "Remetente").AsString().isEmpty());
    comandos::Remover(QStringLiteral("TFClientes"));
    w->BBCancelarClick();

    // Hidden items keep their shortcuts; every hand-over answers.
    auto* taxa = w->findChild<QAction*>(QStringLiteral("OrvalisTaxaPeso1"));
    ASSERT_TRUE(taxa);
    EXPECT_FALSE(taxa->isVisible());
    EXPECT_EQ(taxa->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    respostas.limpar();
    taxa->trigger();
    EXPECT_FALSE(respostas.ultimo().isEmpty());
}

TEST_F(Janela, Profile427LayoutAndItems)
{
    perfil::Iniciar(427);
    auto w = abrir();
    auto texto = [&](const char* n) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(n));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(texto("LPedagio"), QStringLiteral("Tx Destino"));
    EXPECT_EQ(texto("LSecCat"), QStringLiteral("Tx Origem"));
    EXPECT_EQ(texto("LDespacho"), QStringLiteral("Tx Redespacho"));
    EXPECT_EQ(texto("LAwb"), QStringLiteral("Tx Transportador"));
    EXPECT_EQ(texto("LColeta"), QStringLiteral("AWB Ref. N°"));
    EXPECT_EQ(texto("LEntrega"), QStringLiteral("Empresa Aérea"));
    EXPECT_EQ(texto("LEmissor"), QStringLiteral("Minuta"));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("PAdeme"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("PFreteValor"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("DBCBAeroporto"))->isEnabled());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("OrvalisTaxaPeso1"))->isVisible());
    // The sender's defaults are not loaded in this profile.
    w->BBIncluirClick();
    campo(*w, "FretePorConta").SetAsString(QStringLiteral("Remetente"));
    campo(*w, "Remetente").SetAsString(QStringLiteral("00001"));
    EXPECT_EQ(campo(*w, "SecCat").AsCurrency(), Currency());
    w->BBCancelarClick();
}

// The window as a clerk sees it, with a document filled in; saved as PNG
// into the folder named by PRADOMERIS_CAPTURA when that is set.
TEST_F(Janela, RendersFilledDocument)
{
    // The recipient's payment method, which the document takes.
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('02', 'A PRAZO', 30)"));
    for (int perfilNumero : {0, 427}) {
        perfil::Iniciar(perfilNumero);
        exec(QStringLiteral("DELETE FROM Vendas"));
        exec(QStringLiteral("DELETE FROM NFVenda"));
        exec(QStringLiteral("UPDATE Numeracao SET Vendas = NULL"));
        exec(QStringLiteral("INSERT OR IGNORE INTO CFOP (Chave, CFOP, Natureza) VALUES ('01', '5.353', 'Prestação de serviço de transporte')"));
        auto w = abrir();
        w->resize(1013, 720);
        w->BBIncluirClick();
        campo(*w, "FretePorConta").SetAsString(QStringLiteral("Destinatário"));
        campo(*w, "Remetente").SetAsString(QStringLiteral("00001"));
        campo(*w, "Cliente").SetAsString(QStringLiteral("00002"));
        campo(*w, "CFOP").SetAsString(QStringLiteral("01"));
        campo(*w, "Vendedor2").SetAsString(QStringLiteral("00001"));
        campo(*w, "Especie").SetAsString(QStringLiteral("Caixas"));
        w->EEmissaoExit();
        ASSERT_TRUE(w->DBGNotasEnter());
        w->DBGNotas()->Digitar(0, 0, QStringLiteral("35230112345678000199550010000012341000012345"));
        w->DBGNotas()->Digitar(0, 1, QStringLiteral("120,5"));
        w->DBGNotas()->Digitar(0, 2, QStringLiteral("1.500,25"));
        w->DBGNotas()->Digitar(0, 3, QStringLiteral("SP"));
        // The next row: the one left is posted.
        w->DBGNotas()->setCurrentIndex(w->DBGNotas()->model()->index(1, 0));
        w->DBGNotas()->Digitar(1, 0, QStringLiteral("35230112345678000199550010000056781000056789"));
        w->DBGNotas()->Digitar(1, 2, QStringLiteral("320"));
        w->DBGNotasExit();
        w->show();
        QCoreApplication::processEvents();
        const QImage imagem = w->grab().toImage();
        ASSERT_FALSE(imagem.isNull());
        EXPECT_EQ(imagem.width(), w->width());
        const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA");
        if (!pasta.isEmpty())
            imagem.save(QString::fromLocal8Bit(pasta) + QStringLiteral("/vendas2_perfil%1.png").arg(perfilNumero));
        w->close();
    }
}

// Two documents posted in a row as on a 1366 x 768 screen: each shows its own
// rows, and every value of the lists and grids shows whole. Saved as PNG into
// the folder named by PRADOMERIS_CAPTURA when that is set.
TEST_F(Janela, TwoDocumentsInARowShowEveryValueWhole)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03) "
                        "VALUES ('01', 'BOLETO 30/60/90', 30, 60, 90)"));
    auto w = abrir();
    w->resize(1013, 640);
    w->show();
    const char* chaves[] = {"35230112345678000199550010000012341000012345", "35230198765432000155550010000056781000056781"};
    const char* cnpjs[] = {"12345678000195", "98765432000198"};
    for (int i = 0; i < 2; ++i) {
        w->BBIncluirClick();
        campo(*w, "FretePorConta").SetAsString(QStringLiteral("Tomador de Serviços"));
        campo(*w, "Cliente").SetAsString(QStringLiteral("00002"));
        campo(*w, "TpRecebimento").SetAsString(QStringLiteral("01"));
        campo(*w, "Outros").SetAsString(i == 0 ? QStringLiteral("1234,56") : QStringLiteral("98765,43"));
        w->EEmissaoExit();
        ASSERT_TRUE(w->DBGNotasEnter());
        w->DBGNotas()->Digitar(0, 0, QString::fromLatin1(chaves[i]));
        w->DBGNotas()->Digitar(0, 1, QStringLiteral("12345,5"));
        w->DBGNotas()->Digitar(0, 2, QStringLiteral("123456,78"));
        w->DBGNotas()->Digitar(0, 3, QStringLiteral("SP"));
        w->DBGNotas()->Digitar(0, 4, QString::fromLatin1(cnpjs[i]));
        w->DBGNotas()->Digitar(0, 5, QStringLiteral("12345678901234"));
        w->DBGNotas()->Digitar(0, 7, QStringLiteral("31/12/2026"));
        w->DBGNotasExit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Estoque")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = '00001'")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = '00002'")).toInt(), 3);
    EXPECT_EQ(w->TCAReceber.RecordCount(), 3);
    EXPECT_EQ(w->DBGNotas()->Modelo()->linhasGravadas(), 1);
    EXPECT_EQ(w->TNFVenda.FieldByName(QStringLiteral("NF")).AsString(), QString::fromLatin1(chaves[1]));

    // Each column is at least as wide as what it holds; the instalments need no scrolling.
    for (QTableView* g : {static_cast<QTableView*>(w->DBGNotas()), static_cast<QTableView*>(w->DBGCAR())}) {
        int soma = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            EXPECT_GE(g->columnWidth(c), static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c)) << g->objectName().toStdString() << " " << c;
            soma += g->columnWidth(c);
        }
        if (g == w->DBGCAR()) { EXPECT_LE(soma, g->viewport()->width()); }
    }
    // Both lists of who pays show the longest value whole.
    for (const char* nome : {"DBCBFretePorConta", "DBCBResponsavel"}) {
        auto* c = qobject_cast<QComboBox*>(w->Controle(QString::fromLatin1(nome)));
        ASSERT_TRUE(c);
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect texto = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        EXPECT_GE(texto.width(), c->fontMetrics().horizontalAdvance(QStringLiteral("Tomador de Serviços"))) << nome;
    }
    EXPECT_LE(w->minimumSizeHint().width(), 1013);   // still fits its place in the main window
    const QImage imagem = w->grab().toImage();
    ASSERT_FALSE(imagem.isNull());
    const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA");
    if (!pasta.isEmpty()) imagem.save(QString::fromLocal8Bit(pasta) + QStringLiteral("/vendas2_dois_documentos.png"));
    w->close();
}

// As an MDI child: fitted to the area, and its frame does not close while a
// document is entered.
TEST_F(Janela, MdiChildKeepsItsFrameWhileEditing)
{
    sales::RegistrarJanelas();
    EXPECT_TRUE(comandos::Registrado(QStringLiteral("TFVendas2")));
    EXPECT_TRUE(comandos::Registrado(QStringLiteral("TFCFOP")));

    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    auto* w = new TFVendas2(d);
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->width(), 1013);
    EXPECT_EQ(sub->height(), area.viewport()->height() - 69);
    w->BBIncluirClick();
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível fechar inserindo ou editando registro"));
    w->BBCancelarClick();
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// A clerk types the carried NF-e through the grid: a value, Enter, the next
// value, Enter..., over the last column to the next row. Every value lands
// in its cell and the view never loses an editor it did not own.
namespace {
QStringList avisosDoQt;
void guardarAviso(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (tipo != QtDebugMsg && tipo != QtInfoMsg) avisosDoQt << texto;
}
// A key to whatever takes it now: the cell's editor while one is open,
// otherwise the grid.
void teclaNaGrade(QAbstractItemView* g, int key, const QString& texto = {})
{
    QWidget* alvo = g->indexWidget(g->currentIndex());
    if (!alvo) alvo = g;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &release);
}
void digitarNaGrade(QAbstractItemView* g, const QString& texto)
{
    for (QChar c : texto) teclaNaGrade(g, 0, QString(c));
}
}

TEST_F(Janela, ClerkTypesTheNFeThroughTheGridWithEnter)
{
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    avisosDoQt.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardarAviso);
    auto w = abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->BBIncluirClick();
    w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    w->EEmissaoExit();
    auto* g = w->DBGNotas();
    ASSERT_TRUE(w->DBGNotasEnter());
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));
    const QString chave1 = QStringLiteral("35230112345678000199550010000012341000012345");
    const QString chave2 = QStringLiteral("35230112345678000199550010000056781000056789");
    // Key, weight, value, issuer's state, Enter over the rest to the next row.
    const QStringList linha1 = {chave1, QStringLiteral("120,5"), QStringLiteral("1.500,25"), QStringLiteral("SP")};
    for (const QString& v : linha1) {
        digitarNaGrade(g, v);
        teclaNaGrade(g, Qt::Key_Return);
    }
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(g->currentIndex().column(), 4);
    for (int c = 4; c < g->model()->columnCount(); ++c) teclaNaGrade(g, Qt::Key_Return);
    EXPECT_EQ(g->currentIndex().row(), 1);   // the blank line after the row just typed
    EXPECT_EQ(g->currentIndex().column(), 0);
    digitarNaGrade(g, chave2);
    teclaNaGrade(g, Qt::Key_Return);
    teclaNaGrade(g, Qt::Key_Return);   // no weight
    digitarNaGrade(g, QStringLiteral("320"));
    teclaNaGrade(g, Qt::Key_Tab);      // Tab moves on as Enter does
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(g->currentIndex().column(), 3);
    // The first row was stored as the clerk went on to the second; the
    // second is stored as he leaves the grid.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda")).toInt(), 1);
    w->Controle(QStringLiteral("DBEObservacoes"))->setFocus();
    QCoreApplication::processEvents();
    qInstallMessageHandler(anterior);

    const QString chave = campo(*w, "Chave").AsString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Peso FROM NFVenda WHERE NF = ?"), {chave1}).toDouble(), 120.5);
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM NFVenda WHERE NF = ?"), {chave1}).toDouble(), 1500.25);
    EXPECT_EQ(valor(QStringLiteral("SELECT UFEmitente FROM NFVenda WHERE NF = ?"), {chave1}).toString(), QStringLiteral("SP"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM NFVenda WHERE NF = ?"), {chave2}).toDouble(), 320.0);
    EXPECT_TRUE(avisosDoQt.filter(QStringLiteral("closeEditor")).isEmpty()) << avisosDoQt.join(u'\n').toStdString();
    w->close();
}

namespace {
// Records the paper prints the window hands over.
class PapelGravado : public sales::IEmissaoCTe {
public:
    void Emitir(const sales::PedidoCTe&) override {}
    void Reimprimir(const sales::PedidoCTe&) override {}
    void ConsultarResultado(const sales::PedidoCTe&) override {}
    bool ImprimirPapel(const sales::PedidoCTe& p, int perfil, const QString&) override
    {
        impressos << QStringLiteral("%1 %2").arg(p.chave).arg(perfil);
        return true;
    }
    QStringList impressos;
};
}

TEST_F(Janela, PrintButtonNumbersEachDocumentOnceAndPrintsIt)
{
    PapelGravado papel;
    sales::DefinirEmissaoCTe(&papel);
    perfil::Marcar(355);
    exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 41"));
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
    auto w = abrir();
    auto* imprimir = w->findChild<QToolButton*>(QStringLiteral("SpeedButton4"));
    ASSERT_NE(imprimir, nullptr);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SBComprovante"))->isVisibleTo(w.get()));
    // Two new documents in a row, each printed while still being typed.
    for (const char* esperado : {"000042", "000043"}) {
        novoAPrazo(*w, "5");
        w->EEmissaoExit();
        imprimir->click();
        EXPECT_FALSE(w->TVendas.state() == db::State::Insert || w->TVendas.state() == db::State::Edit);
        EXPECT_EQ(campo(*w, "Documento").AsString(), QLatin1String(esperado));
        EXPECT_EQ(campo(*w, "ER").AsString(), QStringLiteral("T"));
    }
    // A second press keeps the number.
    imprimir->click();
    EXPECT_EQ(campo(*w, "Documento").AsString(), QStringLiteral("000043"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 43);
    EXPECT_EQ(papel.impressos, (QStringList{"00001 355", "00002 355", "00002 355"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Documento = '000042'")).toInt(), 1);
    if (const char* pasta = getenv("PRADOMERIS_CAPTURA")) w->grab().save(QString::fromLocal8Bit(pasta) + "/37-conhecimento.png");
    sales::DefinirEmissaoCTe(nullptr);
}

// The clerk prints a freight document and then a sales document made from
// a pending order, cancels the second and reverses the cancellation, all
// from the freight window: the order's lines and titles stay as sent, the
// freight document's instalments follow its own total.
TEST_F(Janela, DocumentoDePedidoPendenteImpressoCanceladoEEstornadoPelaJanela)
{
    PapelGravado papel;
    sales::DefinirEmissaoCTe(&papel);
    perfil::Marcar(355);
    conceder(Direito::Cancelar);
    exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 41"));
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A VISTA', 0)"));
    const QString pedido = EnviarPedidoDeTeste(d, QDateTime::currentDateTime());
    const QStringList enviado = ValoresDoPedido(d, pedido);
    ASSERT_EQ(enviado.size(), 4);

    auto w = abrir();
    auto* imprimir = w->findChild<QToolButton*>(QStringLiteral("SpeedButton4"));
    novoAPrazo(*w, "5");
    w->EEmissaoExit();
    imprimir->click();
    const QString frete = campo(*w, "Chave").AsString();
    EXPECT_EQ(campo(*w, "Documento").AsString(), QStringLiteral("000042"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Chave = ?"), {frete}).toDouble(), 5.0);

    ASSERT_TRUE(w->TVendas.Locate(QStringLiteral("Chave"), pedido));
    EXPECT_EQ(w->TCAReceber.RecordCount(), 2);
    imprimir->click();
    EXPECT_EQ(campo(*w, "Documento").AsString(), QStringLiteral("000043"));
    EXPECT_EQ(ValoresDoPedido(d, pedido), enviado);
    EXPECT_EQ(w->TCAReceber.RecordCount(), 2);

    // An installation issuing CT-e cancels a numbered, unauthorised document here.
    config::InstalacaoTemporaria ajustes;
    ajustes->CTe = QStringLiteral("Sim");
    ajustes.Aplicar();
    respostas.responder(ui::Botao::Sim);                                      // "Deseja cancelar?"
    respostas.responder(ui::Botao::OK, QStringLiteral("Pedido desfeito"));    // the reason
    w->SBCancelamentoClick();
    EXPECT_FALSE(campo(*w, "Cancelado").IsNull());
    EXPECT_EQ(ValoresDoPedido(d, pedido), enviado);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cancelado = 'T'"), {pedido}), 2);

    respostas.responder(ui::Botao::Sim);                                      // "Deseja estornar este cancelamento?"
    w->SBCancelamentoClick();
    EXPECT_TRUE(campo(*w, "Cancelado").IsNull());
    EXPECT_EQ(ValoresDoPedido(d, pedido), enviado);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cancelado = 'F'"), {pedido}), 2);
    EXPECT_EQ(w->TCAReceber.RecordCount(), 2);
    // The freight document next to it was not touched.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Chave = ?"), {frete}).toDouble(), 5.0);
    EXPECT_EQ(papel.impressos, (QStringList{frete + QStringLiteral(" 355"), pedido + QStringLiteral(" 355")}));
    sales::DefinirEmissaoCTe(nullptr);
}

namespace {

// Stands in for bank collection: records what the window hands over and
// counts the instalments the grid shows while narrowed.
class DuplicataFreteGravada : public sales::EmissaoDuplicataFrete {
public:
    void EmitirDuplicata(sales::JanelaDuplicataFrete& j, const QString& pp) override
    {
        chave = j.ChaveDocumento();
        this->pp = pp;
        j.Restringir(pp);
        grade = j.Pai()->findChild<QWidget*>(QStringLiteral("DBGCAR"));
        habilitada = grade && grade->isEnabled();
        visiveis = janela->TCAReceber.RecordCount();
        j.Restaurar();
    }
    TFVendas2* janela = nullptr;
    QWidget* grade = nullptr;
    QString chave, pp;
    bool habilitada = true;
    int visiveis = -1;
};

}

// "Imprimir duplicata" hands the open document to bank collection with
// "T"; the instalment grid shows only those titles during the run and is
// back as before afterwards.
TEST_F(Janela, ImprimirDuplicataEntregaODocumentoComSuasParcelasT)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02) VALUES ('01', 'A PRAZO', 30, 60)"));
    auto w = abrir();
    novoAPrazo(*w, "100");
    ASSERT_TRUE(w->BBGravarClick());
    ASSERT_EQ(w->TCAReceber.RecordCount(), 2);
    auto* botao = qobject_cast<QToolButton*>(w->Controle(QStringLiteral("SBNF")));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->toolTip(), QStringLiteral("Imprimir duplicata"));
    // Nothing installed: the not-available message.
    botao->click();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);

    exec(QStringLiteral("UPDATE CAReceber SET PP = 'T' WHERE Chave2 = (SELECT MIN(Chave2) FROM CAReceber)"));
    DuplicataFreteGravada e;
    e.janela = w.get();
    sales::DefinirEmissaoDuplicataFrete(&e);
    botao->click();
    sales::DefinirEmissaoDuplicataFrete(nullptr);
    EXPECT_EQ(e.chave, campo(*w, "Chave").AsString());
    EXPECT_EQ(e.pp, QStringLiteral("T"));
    EXPECT_EQ(e.visiveis, 1);
    EXPECT_FALSE(e.habilitada);
    EXPECT_EQ(w->TCAReceber.RecordCount(), 2);
    ASSERT_NE(e.grade, nullptr);
    EXPECT_TRUE(e.grade->isEnabled());
}

namespace {

// Records the invoice hand-over and the instalment under the cursor.
class FaturaFreteGravada : public sales::EmissaoDuplicataFrete {
public:
    void EmitirDuplicata(sales::JanelaDuplicataFrete& j, const QString&) override { atual = j.TituloAtual(); }
    bool ImprimirFatura(sales::JanelaDuplicataFrete& j) override
    {
        chave = j.ChaveDocumento();
        ++faturas;
        return true;
    }
    QString chave;
    qint64 atual = -1;
    int faturas = 0;
};

}

// "Imprimir Fatura" is in the menu only under profile 355 and hands the
// open document over; the duplicata run learns the instalment under the cursor.
TEST_F(Janela, ImprimirFaturaSoNoPerfil355)
{
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02) VALUES ('01', 'A PRAZO', 30, 60)"));
    {
        perfil::Iniciar(0);
        auto w = abrir();
        auto* item = w->findChild<QAction*>(QStringLiteral("Imprimirfatura1"));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->isVisible());
    }
    perfil::Iniciar(355);
    auto w = abrir();
    auto* item = w->findChild<QAction*>(QStringLiteral("Imprimirfatura1"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Imprimir Fatura"));
    novoAPrazo(*w, "100");
    ASSERT_TRUE(w->BBGravarClick());
    respostas.limpar();
    item->trigger();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);

    FaturaFreteGravada e;
    sales::DefinirEmissaoDuplicataFrete(&e);
    item->trigger();
    w->TCAReceber.Last();
    const qint64 ultimo = w->TCAReceber.FieldByName(QStringLiteral("Chave2")).AsInteger();
    qobject_cast<QToolButton*>(w->Controle(QStringLiteral("SBNF")))->click();
    sales::DefinirEmissaoDuplicataFrete(nullptr);
    EXPECT_EQ(e.faturas, 1);
    EXPECT_EQ(e.chave, campo(*w, "Chave").AsString());
    EXPECT_EQ(e.atual, ultimo);
    perfil::Iniciar(0);
}
