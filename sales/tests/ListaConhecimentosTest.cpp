// The document list of the freight window and the amounts worked out for
// each document it holds (freight total, base, ICMS, INSS) over a generated
// set of documents: by weight or by value, with a stock row or without,
// active, cancelled or with its CT-e authorised. What the window shows is
// what the stored rows give, at every step a clerk takes: the window
// opened, each document reached with the navigation buttons, an NF-e
// weight corrected and the grid left, another workstation changing a
// document of the list and this one moving to it and reading the list again.
#include "BancoVendas.h"

#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/CalculoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/UVendas2.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

namespace {

// One generated document: how its freight is priced and what it holds.
struct DocumentoGerado {
    const char* chave;
    const char* servico;   // stock row: "" none, "valor" an "F. Valor" amount, "peso" a value per kilo
    const char* estado;    // "aberto", "cancelado", "autorizado"
    double icms;
    const char* outros;
    double adValorem;
    const char* inss;
};

const DocumentoGerado kDocumentos[] = {
    {"00001", "valor", "aberto", 12, "10", 0, "Não"},     {"00002", "peso", "aberto", 12, "0", 0.5, "Sim"},
    {"00003", "", "aberto", 7, "25", 0, "Não"},           {"00004", "valor", "cancelado", 12, "0", 0, "Não"},
    {"00005", "peso", "cancelado", 0, "5", 0, "Não"},     {"00006", "", "cancelado", 12, "0", 1, "Sim"},
    {"00007", "valor", "autorizado", 12, "0", 0, "Sim"},  {"00008", "peso", "autorizado", 7, "3", 0, "Não"},
    {"00009", "", "autorizado", 12, "40", 0, "Não"},      {"00010", "peso", "aberto", 12, "0", 0, "Não"},
};

const QString kCorrigido = QStringLiteral("00010");   // its NF-e weight is corrected
const QString kDaOutra = QStringLiteral("00001");     // the other workstation changes it

template <class B>
class ListaConhecimentos : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"Fantasia", "SETE"}, {"UF", "SP"}});
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "30/60 dias"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}});
        ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Servico", "T"}});
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        int n = 0;
        for (const DocumentoGerado& g : kDocumentos) {
            ++n;
            const QString chave = QLatin1String(g.chave);
            const QString servico = QLatin1String(g.servico);
            QVariantMap v{{"Chave", chave}, {"Documento", chave}, {"Cliente", "00007"}, {"Remetente", "00007"},
                          {"FretePorConta", "Remetente"}, {"TpRecebimento", "02"}, {"UF", servico == u"peso" ? "T" : "F"},
                          {"Emissao", hoje}, {"ER", "F"}, {"Impresso", "F"}, {"Devolucao", "F"}, {"ICMS", g.icms},
                          {"Outros", QLatin1String(g.outros)}, {"AdValorem", g.adValorem},
                          {"INSS", QString::fromUtf8(g.inss)}, {"ValorNF", "0"}};
            ins("Vendas", v);
            if (servico == u"valor")
                ins("Estoque", {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", "S1"}, {"Quantidade", -1.0},
                                {"CCadastro", QString::number(100 * n)}, {"Semana", 0.0}, {"Unidade", 1.0},
                                {"Cancelado", "F"}, {"Data", hoje}});
            else if (servico == u"peso")
                ins("Estoque", {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", "S1"}, {"Quantidade", -1.0},
                                {"PCadastro", "0.80"}, {"Semana", 0.0}, {"Unidade", 1.0}, {"Cancelado", "F"},
                                {"Data", hoje}});
            for (int i = 1; i <= 2; ++i)
                ins("NFVenda", {{"Chave", chave}, {"NF", chaveNFe(n * 10 + i)}, {"Peso", 100.0 * i},
                                {"Valor", QString::number(1000 * i)}});
            sales::GravarLancamento(this->d, chave);
            const QString estado = QLatin1String(g.estado);
            if (estado == u"cancelado")
                this->exec(QStringLiteral("UPDATE Vendas SET Cancelado = ? WHERE Chave = ?"),
                           {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, hoje), chave});
            else if (estado == u"autorizado")
                this->exec(QStringLiteral("UPDATE Vendas SET Impresso = 'T', Selo = '135230000012345' WHERE Chave = ?"),
                           {chave});
        }
    }

    // An NF-e access key of model 55 with its check digit.
    static QString chaveNFe(int numero)
    {
        QString k = QStringLiteral("3523011234567800019955001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
            + QStringLiteral("100000000");
        int soma = 0, peso = 2;
        for (int i = k.size() - 1; i >= 0; --i) {
            soma += k.at(i).digitValue() * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int r = soma % 11;
        return k + QString::number(r < 2 ? 0 : 11 - r);
    }

public:
    // The amounts of document `chave` as its stored rows give them, as the
    // window writes them ("1.234,56"; the box of the freight total "1234,56").
    QStringList gravado(db::Database& banco, const QString& chave)
    {
        const sales::ResultadoFrete r = sales::CalcularFrete(
            sales::EntradaDe(sales::LerConhecimento(banco, chave), sales::LerLinhaServico(banco, chave)));
        return textos(r.totalFrete, r.base, r.icmsValor, r.inssValor);
    }
    static QStringList textos(Currency total, Currency base, Currency icms, Currency inss)
    {
        return {total.rounded(2).toPlainString(2), base.rounded(2).toPlainString(2), icms.rounded(2).toPlainString(2),
                inss.rounded(2).toPlainString(2)};
    }
    // The current document's amounts as the window holds them, and its
    // freight total box.
    static QStringList mostrado(TFVendas2& w)
    {
        auto m = [&](const char* c) { return w.TVendas.FieldByName(QLatin1String(c)).AsCurrency(); };
        QStringList r = textos(m("TotalFrete"), m("Base"), m("ICMSValor"), m("INSSValor"));
        if (auto* caixa = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBETotalFrete"))))
            r << caixa->text();
        return r;
    }
    // The list as the clerk reads it: each row's cells as the grid shows them.
    static QStringList lista(TFVendas2& w)
    {
        auto* grade = qobject_cast<ui::DBGrid*>(w.Controle(QStringLiteral("DBGVendas")));
        if (!grade) return {QStringLiteral("sem lista")};
        QAbstractItemModel* m = grade->model();
        QStringList r;
        for (int l = 0; l < m->rowCount(); ++l) {
            QStringList linha;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grade->isColumnHidden(c)) linha << m->data(m->index(l, c)).toString();
            r << linha.join(u'|');
        }
        return r;
    }
    // The navigation button with tooltip `dica` clicked.
    static void navegar(TFVendas2& w, const char* dica)
    {
        for (QToolButton* b : w.Controle(QStringLiteral("DBNNavVendas"))->findChildren<QToolButton*>())
            if (b->toolTip() == QString::fromUtf8(dica)) b->click();
    }
    // Every document reached from the first with "Próximo": each shows the
    // amounts its stored rows give.
    void percorrer(TFVendas2& w, const char* passo)
    {
        navegar(w, "Primeiro");
        for (size_t i = 0; i < std::size(kDocumentos); ++i) {
            const QString chave = w.TVendas.FieldByName(QStringLiteral("Chave")).AsString();
            SCOPED_TRACE(QStringLiteral("%1, documento %2").arg(QString::fromUtf8(passo), chave).toStdString());
            QStringList esperado = gravado(this->d, chave);
            esperado << QString(esperado[1]).replace(u'.', u',');
            EXPECT_EQ(mostrado(w), esperado);
            navegar(w, "Próximo");
        }
    }

    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ListaConhecimentos, Bancos);

TYPED_TEST(ListaConhecimentos, CadaDocumentoMostraOQueSuasLinhasGravadasDao)
{
    TFVendas2 w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    const QStringList lista = this->lista(w);
    EXPECT_EQ(lista.size(), qsizetype(std::size(kDocumentos)));
    this->percorrer(w, "aberta");

    // An NF-e weight corrected on one document and the grid left: that
    // document follows its new weight, every other one stays as stored.
    auto corrigir = [&](const char* peso, const char* passo) {
        ASSERT_TRUE(w.TVendas.Locate(QStringLiteral("Chave"), kCorrigido));
        w.AfterScroll();
        ui::GradeEdicao* g = w.DBGNotas();
        g->setCurrentIndex(g->model()->index(0, 1));
        ASSERT_TRUE(g->Digitar(0, 1, QLatin1String(peso)));
        g->setCurrentIndex(g->model()->index(1, 1));
        w.DBGNotasExit();
        EXPECT_EQ(this->respostas.textos(), QStringList());
        QStringList esperado = this->gravado(this->d, kCorrigido);
        esperado << QString(esperado[1]).replace(u'.', u',');
        EXPECT_EQ(this->mostrado(w), esperado) << passo;
        EXPECT_EQ(this->lista(w), lista) << passo;
    };
    corrigir("350", "corrigido");
    this->percorrer(w, "corrigido");

    // Another workstation changes a document of the list (its "F. Valor"
    // and another figure) and posts it; this one corrects its own document
    // again, moves to the other's and reads the list again.
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    db::sql::exec(outra, QStringLiteral("UPDATE Estoque SET CCadastro = 777 WHERE Chave1 = ?"), {kDaOutra});
    db::sql::exec(outra, QStringLiteral("UPDATE Vendas SET Outros = 33 WHERE Chave = ?"), {kDaOutra});
    sales::GravarLancamento(outra, kDaOutra);
    corrigir("400", "corrigido depois da outra estação");
    this->percorrer(w, "outra estação");
    w.TVendas.Refresh();
    EXPECT_EQ(this->lista(w), lista) << "lida de novo";
    this->percorrer(w, "lida de novo");
    this->navegar(w, "Primeiro");
    ASSERT_EQ(w.TVendas.FieldByName(QStringLiteral("Chave")).AsString(), kDaOutra);
    janelateste::Foto(w, QStringLiteral("conhecimento-lista-outra-estacao"));
}

// A document opened with "Alterar" and left with "Cancelar" while another
// workstation changes another document of the list: reached again from the
// first, every document shows what its stored rows give now, and so after
// "Incluir" and "Cancelar".
TYPED_TEST(ListaConhecimentos, AlterarECancelarEnquantoOutraEstacaoMudaOutroDocumento)
{
    TFVendas2 w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    this->percorrer(w, "aberta");
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    int passo = 0;
    for (const char* aberto : {"00003", "00001", ""}) {
        ++passo;
        const QString chave = QLatin1String(aberto);
        if (chave.isEmpty()) {
            w.BBIncluirClick();
        } else {
            ASSERT_TRUE(w.TVendas.Locate(QStringLiteral("Chave"), chave));
            w.AfterScroll();
            ASSERT_TRUE(w.BBAlterarClick()) << aberto;
        }
        // The other workstation changes documents the list holds: a stock
        // row's value, a stock row deleted, one added.
        db::sql::exec(outra, QStringLiteral("UPDATE Estoque SET CCadastro = ? WHERE Chave1 = ?"),
                      {QString::number(500 + passo), QStringLiteral("00007")});
        db::sql::exec(outra, QStringLiteral("UPDATE Vendas SET Outros = ? WHERE Chave = ?"),
                      {QString::number(passo), QStringLiteral("00007")});
        if (passo == 2) db::sql::exec(outra, QStringLiteral("DELETE FROM Estoque WHERE Chave1 = '00004'"));
        w.BBCancelarClick();
        this->percorrer(w, aberto);
    }
    EXPECT_EQ(this->respostas.textos(), QStringList());
}

// A list longer than the grid's first page: the clerk scrolls it to the end,
// reads it again, scrolls again, and clicks documents another workstation
// changed meanwhile (a value, a stock row deleted, one added, a goods row
// written on the stock row's key); each shows what its stored rows give.
TYPED_TEST(ListaConhecimentos, ListaLongaRoladaEClicadaDepoisDaOutraEstacao)
{
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    for (int n = 11; n <= 130; ++n) {
        const QString chave = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        this->inserir(QStringLiteral("Vendas"),
                      {{"Chave", chave}, {"Documento", chave}, {"Cliente", "00007"}, {"Remetente", "00007"},
                       {"FretePorConta", "Remetente"}, {"TpRecebimento", "02"}, {"UF", "F"}, {"Emissao", hoje},
                       {"ER", "F"}, {"Impresso", "F"}, {"Devolucao", "F"}, {"ICMS", 12.0}, {"Outros", "1"},
                       {"AdValorem", 0.0}, {"INSS", "Não"}, {"ValorNF", "0"}});
        if (n % 5 != 0)
            this->inserir(QStringLiteral("Estoque"),
                          {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", "S1"}, {"Quantidade", -1.0},
                           {"CCadastro", QString::number(n)}, {"Semana", 0.0}, {"Unidade", 1.0}, {"Cancelado", "F"},
                           {"Data", hoje}});
    }
    TFVendas2 w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    auto* grade = qobject_cast<ui::DBGrid*>(w.Controle(QStringLiteral("DBGVendas")));
    ASSERT_TRUE(grade);
    QAbstractItemModel* m = grade->model();
    auto rolar = [&] {
        while (m->canFetchMore({})) m->fetchMore({});
        grade->scrollToBottom();
        QCoreApplication::processEvents();   // the scroll ends before the clerk's next step
    };
    auto clicar = [&](const QString& chave) {
        for (int l = 0; l < m->rowCount(); ++l)
            if (m->data(m->index(l, 1)).toString() == chave) {
                grade->setCurrentIndex(m->index(l, 1));
                break;
            }
        ASSERT_EQ(w.TVendas.FieldByName(QStringLiteral("Chave")).AsString(), chave);
        QStringList esperado = this->gravado(this->d, chave);
        esperado << QString(esperado[1]).replace(u'.', u',');
        EXPECT_EQ(this->mostrado(w), esperado) << chave.toStdString();
    };
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    rolar();
    clicar(QStringLiteral("00120"));
    w.TVendas.Refresh();
    rolar();
    db::sql::exec(outra, QStringLiteral("UPDATE Estoque SET CCadastro = 900 WHERE Chave1 = '00050'"));
    db::sql::exec(outra, QStringLiteral("DELETE FROM Estoque WHERE Chave1 = '00061'"));
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "00070"}, {"Tipo", "Saída2"}, {"Produto", "S1"},
                                             {"Quantidade", -1.0}, {"CCadastro", "700"}, {"Cancelado", "F"}});
    db::sql::exec(outra, QStringLiteral("UPDATE Estoque SET Tipo = 'Saída' WHERE Chave1 = '00072'"));
    for (const char* c : {"00061", "00050", "00072", "00070", "00125", "00003"}) clicar(QLatin1String(c));
}

}
