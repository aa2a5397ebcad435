// A freight document and what is derived from its carried NF-e, through the
// freight document window on both back-ends: for each kind of freight (by
// weight, by value, ad valorem) each input the NF-e rows give (value,
// weight, the rows themselves) is changed the ways a clerk changes it
// (typed in the window's boxes, corrected in the NF-e grid, a row added or
// deleted there). After the clerk leaves the grid the window's "Total
// frete", the instalments and the CT-e reader's service value and ICMS base
// agree, and the goods' value and the keys the CT-e carries are the NF-e's.
#include "core/Rotinas.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/DocumentoFiscal.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An NF-e access key (model 55) whose number is `n`, its check digit right.
QString chaveNotaSegue(int n)
{
    // State, month, issuer, model 55, series 1, number, emission type 1, code.
    const QString base = QStringLiteral("3523011234567800019955001") + QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'))
                         + QStringLiteral("1") + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    return base + Modulo11(base);
}

// Kinds of freight: how the document is priced.
enum class Tipo { Peso, Valor, AdValorem };
// The input of the NF-e rows the clerk changes, and where.
enum class Mudanca {
    ValorNaJanela,     // "Valor NF" typed in the header, the document saved
    PesoNaJanela,      // "F. Peso" typed in the header, the document saved
    ValorNaGrade,      // the first row's value corrected in the grid
    PesoNaGrade,       // the first row's weight corrected in the grid
    LinhaIncluida,     // a third row typed in the grid
    LinhaExcluida,     // the second row deleted in the grid (Ctrl+Delete)
};

const char* nomeTipo(Tipo t)
{
    switch (t) {
    case Tipo::Peso: return "por peso";
    case Tipo::Valor: return "por valor";
    case Tipo::AdValorem: return "ad valorem";
    }
    return "";
}
const char* nomeMudanca(Mudanca m)
{
    switch (m) {
    case Mudanca::ValorNaJanela: return "valor digitado na janela";
    case Mudanca::PesoNaJanela: return "peso digitado na janela";
    case Mudanca::ValorNaGrade: return "valor corrigido na grade";
    case Mudanca::PesoNaGrade: return "peso corrigido na grade";
    case Mudanca::LinhaIncluida: return "NF-e incluída na grade";
    case Mudanca::LinhaExcluida: return "NF-e excluída da grade";
    }
    return "";
}

template <class B>
class ConhecimentoSegueNotas : public coreteste::BancoAplicacao<B> {
protected:
    ConhecimentoSegueNotas()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas,
                                        sales::DeclararTabelas, registrations::DeclararTabelasICMS})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        auto ins = [this](const char* t, const bancoteste::Valores& v) { bancoteste::Inserir(this->d, QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}});
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "30/60 dias"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}});
        ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Servico", "T"}});
        respostas.padrao(ui::Botao::Sim);
    }
    QVariant valor(const QString& sql, const QVariantList& p = {})
    {
        db::sql::Statement st = db::sql::exec(this->d, sql, p);
        return st->next() ? st->value(0) : QVariant();
    }
    Currency dinheiro(const QVariant& v) { return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong()); }
    // The document's live instalments, by due date.
    QStringList parcelas(const QString& chave)
    {
        QStringList r;
        db::sql::Statement st = db::sql::exec(
            this->d,
            QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave = ? AND Criador = 'V' AND Cancelado = 'F' "
                           "ORDER BY Vencimento, Chave2"),
            {chave});
        while (st->next()) r << dinheiro(st->value(0)).toPlainString(2);
        return r;
    }
    // A new document typed in the open window: the client pays in 30/60
    // days, ICMS 12 %, "V. Peso" 0,80, and the freight of kind `tipo` (by
    // weight; "F. Valor" 500,00; ad valorem 1,5 % and 100,00 of "Outros").
    bool novoDocumento(TFVendas2& w, Tipo tipo)
    {
        if (!janelateste::Abrir(w)) return false;
        (void)QTest::qWaitForWindowActive(&w);   // on a real display the focus comes with it
        w.BBIncluirClick();
        auto campo = [&](const char* c) -> db::Field& { return w.TVendas.FieldByName(QLatin1String(c)); };
        campo("FretePorConta").SetAsString(QStringLiteral("Remetente"));
        campo("Cliente").SetAsString(QStringLiteral("00007"));
        campo("Remetente").SetAsString(QStringLiteral("00007"));
        campo("TpRecebimento").SetAsString(QStringLiteral("02"));
        campo("ICMS").SetAsFloat(12);
        campo("UF").SetAsString(tipo == Tipo::Peso ? QStringLiteral("T") : QStringLiteral("SP"));
        w.TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
        w.TEstoque.FieldByName(QStringLiteral("PCadastro")).SetAsString(QStringLiteral("0,80"));   // V. Peso
        if (tipo == Tipo::Valor) w.TEstoque.FieldByName(QStringLiteral("CCadastro")).SetAsString(QStringLiteral("500"));
        if (tipo == Tipo::AdValorem) {
            campo("AdValorem").SetAsFloat(1.5);
            campo("Outros").SetAsString(QStringLiteral("100"));
        }
        w.EEmissaoExit();
        return true;
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ConhecimentoSegueNotas, bancoteste::Todos);

// A key to whatever takes it now: the open cell's editor, otherwise the grid.
void teclaNaGradeSegue(ui::GradeEdicao* g, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {})
{
    QWidget* alvo = g->indexWidget(g->currentIndex());
    janelateste::tecla(alvo ? alvo : g, key, mods, texto);
}

// The clerk types `valores` from column `coluna` of `linha`, Enter after each.
void digitarNaGradeSegue(ui::GradeEdicao* g, int linha, int coluna, const QStringList& valores)
{
    g->setFocus();
    QCoreApplication::processEvents();
    g->setCurrentIndex(g->model()->index(linha, coluna));
    for (const QString& v : valores) {
        for (QChar ch : v) teclaNaGradeSegue(g, 0, Qt::NoModifier, QString(ch));
        teclaNaGradeSegue(g, Qt::Key_Return);
    }
}

// The clerk clicks the list of documents: the grid is left.
void sairDaGradeSegue(TFVendas2& w)
{
    QWidget* lista = w.Controle(QStringLiteral("DBGVendas"));
    lista->setFocus();
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

// A box of the header typed over as the clerk does: click, select all, type, Tab.
void digitarNaCaixaSegue(TFVendas2& w, const char* nome, const QString& texto)
{
    auto* e = qobject_cast<QLineEdit*>(w.Controle(QLatin1String(nome)));
    ASSERT_TRUE(e) << nome;
    e->setFocus();
    QCoreApplication::processEvents();
    e->selectAll();
    janelateste::digitar(e, texto);
    janelateste::tecla(e, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

TYPED_TEST(ConhecimentoSegueNotas, CadaEntradaDoFreteMudadaDeCadaJeitoRelancaODocumento)
{
    const Tipo tipos[] = {Tipo::Peso, Tipo::Valor, Tipo::AdValorem};
    const Mudanca mudancas[] = {Mudanca::ValorNaJanela, Mudanca::PesoNaJanela, Mudanca::ValorNaGrade,
                                Mudanca::PesoNaGrade,   Mudanca::LinhaIncluida, Mudanca::LinhaExcluida};
    int n = 0;
    for (Tipo tipo : tipos)
        for (Mudanca mudanca : mudancas) {
            SCOPED_TRACE(std::string(nomeTipo(tipo)) + ", " + nomeMudanca(mudanca));
            this->respostas.limpar();
            TFVendas2 w(this->d);
            ASSERT_TRUE(this->novoDocumento(w, tipo));
            auto campo = [&](const char* c) -> db::Field& { return w.TVendas.FieldByName(QLatin1String(c)); };
            // Two NF-e typed into the grid (the document is posted on entering it).
            ui::GradeEdicao* g = w.DBGNotas();
            digitarNaGradeSegue(g, 0, 0, {chaveNotaSegue(++n), QStringLiteral("1.000"), QStringLiteral("8.000,00")});
            digitarNaGradeSegue(g, 1, 0, {chaveNotaSegue(++n), QStringLiteral("500"), QStringLiteral("2.000,00")});
            sairDaGradeSegue(w);
            const QString chave = campo("Chave").AsString();
            ASSERT_FALSE(chave.isEmpty()) << this->respostas.textos().join(u" / ").toStdString();

            switch (mudanca) {
            case Mudanca::ValorNaJanela:
                ASSERT_TRUE(w.BBAlterarClick());
                digitarNaCaixaSegue(w, "DBEValorNF", QStringLiteral("20.000,00"));
                ASSERT_TRUE(w.BBGravarClick());
                break;
            case Mudanca::PesoNaJanela:
                ASSERT_TRUE(w.BBAlterarClick());
                digitarNaCaixaSegue(w, "DBEFPeso", QStringLiteral("3.000"));
                ASSERT_TRUE(w.BBGravarClick());
                break;
            case Mudanca::ValorNaGrade: digitarNaGradeSegue(g, 0, 2, {QStringLiteral("9.000,00")}); break;
            case Mudanca::PesoNaGrade: digitarNaGradeSegue(g, 0, 1, {QStringLiteral("2.000")}); break;
            case Mudanca::LinhaIncluida:
                digitarNaGradeSegue(g, 2, 0, {chaveNotaSegue(++n), QStringLiteral("250"), QStringLiteral("1.000,00")});
                break;
            case Mudanca::LinhaExcluida:
                g->setFocus();
                QCoreApplication::processEvents();
                g->setCurrentIndex(g->model()->index(1, 0));
                teclaNaGradeSegue(g, Qt::Key_Delete, Qt::ControlModifier);
                QCoreApplication::processEvents();
                break;
            }
            sairDaGradeSegue(w);

            // The NF-e as stored: their values, weights and keys.
            Currency somaNotas;
            double pesoNotas = 0;
            QStringList chaves;
            {
                db::sql::Statement st = db::sql::exec(
                    this->d, QStringLiteral("SELECT Valor, Peso, NF FROM NFVenda WHERE Chave = ? ORDER BY Chave2"), {chave});
                while (st->next()) {
                    somaNotas += this->dinheiro(st->value(0));
                    pesoNotas += st->value(1).toDouble();
                    chaves << st->value(2).toString();
                }
            }
            const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, chave);
            const Currency base = doc.vendas.Moeda(QStringLiteral("Base"));
            const QString total = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBETotalFrete")))->text();
            Currency somaParcelas;
            for (const QString& p : this->parcelas(chave)) somaParcelas += Currency::fromDouble(p.toDouble());

            EXPECT_FALSE(this->respostas.textos().contains(db::staleMessage()))
                << this->respostas.textos().join(u" / ").toStdString();
            EXPECT_EQ(w.TVendas.state(), db::State::Browse);
            // The window, the instalments and the CT-e agree on the service value.
            EXPECT_EQ(total, base.rounded(2).toPlainString(2).replace(u'.', u','));
            EXPECT_EQ(somaParcelas, base.rounded(2));
            EXPECT_EQ(this->parcelas(chave).size(), base.isZero() ? 0 : 2);
            // The ICMS the window shows is the CT-e's.
            EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBEICMSValor")))->text(),
                      doc.vendas.Moeda(QStringLiteral("ICMSValor")).rounded(2).toPlainString(2).replace(u'.', u','));
            // The goods' value and the carried keys are the NF-e's.
            EXPECT_EQ(doc.vendas.Moeda(QStringLiteral("ValorNF")), somaNotas);
            EXPECT_EQ(doc.nfe.size(), chaves.size());
            EXPECT_EQ(chaves.size(), mudanca == Mudanca::LinhaExcluida ? 1 : mudanca == Mudanca::LinhaIncluida ? 3 : 2);
            EXPECT_EQ(doc.vendas.Texto(QStringLiteral("Pedido")), chaves.join(QStringLiteral(" / ")));
            // What the freight is by kind: the weight of the NF-e, the
            // amount typed, the percentage of the goods' value.
            const Currency esperado = tipo == Tipo::Peso    ? Currency::fromDouble(pesoNotas * 0.8)
                                      : tipo == Tipo::Valor ? Currency::fromInt(500)
                                                            : Currency::fromInt(100) + Currency::fromDouble(somaNotas.toDouble() * 0.015);
            EXPECT_EQ(base.rounded(2), esperado.rounded(2));
            if (tipo == Tipo::Peso)
                janelateste::Foto(w, QStringLiteral("conhecimento-por-peso-") + QString::number(int(mudanca)));
            w.close();
        }
}

// A new document by weight whose only NF-e is typed with its weight and no
// value: the weight gives the freight and its instalments at once.
TYPED_TEST(ConhecimentoSegueNotas, UmaNFeSoComPesoDaOFreteAoDocumentoNovo)
{
    TFVendas2 w(this->d);
    ASSERT_TRUE(this->novoDocumento(w, Tipo::Peso));
    digitarNaGradeSegue(w.DBGNotas(), 0, 0, {chaveNotaSegue(1), QStringLiteral("1.000")});
    sairDaGradeSegue(w);
    const QString chave = w.TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBETotalFrete")))->text(), QStringLiteral("800,00"));
    EXPECT_EQ(this->parcelas(chave), (QStringList{QStringLiteral("400.00"), QStringLiteral("400.00")}));
    EXPECT_EQ(fiscal::LerDocumentoFiscal(this->d, chave).vendas.Moeda(QStringLiteral("Base")), Currency::fromInt(800));
}

}
