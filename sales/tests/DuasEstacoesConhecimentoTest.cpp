// Two workstations on one freight document, through the window. Workstation
// A opens the document (and begins to edit it, or only shows it), B on a
// connection of its own cancels, numbers, posts again or changes it and
// commits, then A finishes: posts, prints, leaves the NF-e grid, deletes an
// instalment, cancels or reverses. A reads "Registro alterado por outro
// usuário…" and nothing changes: titles, cash, stock, sales, counters and
// company counters are as before A's attempt; the window then shows the
// stored document, its edit over.
#include "BancoVendas.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/EmissaoCTe.h"
#include "sales/FreightPosting.h"
#include "sales/ImpressaoConhecimento.h"
#include "sales/UVendas2.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// It serves as both Chave and Documento of the inserted row, so a document not yet numbered
// carries its own key as its number.
const QString kChave = QStringLiteral("00001");

// The CT-e and paper hand-over of the print button: paper forms printed.
class PapelDeTeste : public sales::IEmissaoCTe {
public:
    // The CT-e calls do nothing, so a case needs no transmission; the paper call is the one that
    // leaves a trace.
    void Emitir(const sales::PedidoCTe&) override {}
    void Reimprimir(const sales::PedidoCTe&) override {}
    void ConsultarResultado(const sales::PedidoCTe&) override {}
    // Answers true, as a form that came out well, and notes the document's key, so a print that
    // should have been refused shows up in the list.
    bool ImprimirPapel(const sales::PedidoCTe& p, int, const QString&) override
    {
        impressos << p.chave;
        return true;
    }
    // Nothing empties this list between the cases of a test, so it must stay empty through the
    // whole loop, not just within one case.
    QStringList impressos;
};

// The base class depends on B, which is why its members are reached through this->. The fixture
// adds the records a freight document needs, the actions of workstation B and a picture of the
// database to compare before and after.
template <class B>
class DuasEstacoesConhecimento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or fatal failure raised in the base SetUp ends that function only. Without this
        // check the inserts below would run without a usable database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        // CTE and NFScan start at the values the test loop puts back before each case.
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"CTE", 122}, {"NFScan", 40}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Portador", "03"}});
        // Two terms, at 30 and 60 days, make two instalments: the document of 1.000,00 gets two of
        // 500,00.
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "DUAS VEZES"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}});
        // A single term of 0 days. The cases that change TpRecebimento pick this one, so saving it
        // would have to replace the two instalments.
        ins("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "A VISTA"}, {"Prazo01", 0.0}});
        perfil::Marcar(355);
        // The hook takes a plain pointer to a member of this fixture, so TearDown has to take it
        // back.
        sales::DefinirEmissaoCTe(&papel);
    }
    void TearDown() override
    {
        // GoogleTest destroys the fixture after each test, and papel with it; a pointer still
        // registered would dangle. TearDown also runs when SetUp returned early, where clearing
        // the hook does no harm.
        sales::DefinirEmissaoCTe(nullptr);
        NosBancos<B>::TearDown();
    }

public:
    // A stored, active freight document of 1.000,00 in two instalments of
    // 500,00 with its stock row, not numbered yet.
    void conhecimento()
    {
        // The whole 1.000,00 sits in Outros, with ICMS and ValorNF at zero. Cancelado is left out
        // of the columns. The issue date is passed through toDb because each backend stores dates
        // in its own form.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, Outros, ValorNF, ER, Impresso, Devolucao) VALUES (?, ?, '00007', "
                                  "'00007', 'Remetente', '02', 'F', ?, 0, 1000, 0, 'F', 'F', 'F')"),
                   {kChave, kChave,
                    db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)))});
        // The titles and the stock row are derived from the stored document, so the INSERT has to
        // come first.
        sales::GravarLancamento(this->d, kChave);
    }
    QStringList retrato()
    {
        // Rows are read in key order, so two pictures of the same data compare equal as plain
        // lists. The counters are included because a refused action that still used up a number
        // would otherwise go unnoticed. LogSeguranca enters by its count alone.
        return RetratoDasLinhas(
            this->d,
            {"SELECT Chave2, Chave, Documento, Valor, Vencimento, Recebimento, Cancelado, Cliente, Tipo FROM CAReceber "
             "ORDER BY Chave2",
             "SELECT Chave, Chave2, Chave3, Valor, Origem, Documento, Cancelado FROM Caixa ORDER BY Chave",
             "SELECT Chave2, Chave1, Documento, Preco, Cancelado, Data, Cliente, Historico FROM Estoque ORDER BY Chave2",
             "SELECT Chave, Documento, Cancelado, TpRecebimento, ER, Outros, ValorNF, NFeReferenciada, Emissao FROM Vendas "
             "ORDER BY Chave",
             "SELECT Chave, NF, Valor FROM NFVenda ORDER BY Chave2", "SELECT Vendas FROM Numeracao",
             "SELECT CTE, NFScan FROM Cad_Empresa", "SELECT COUNT(*) FROM LogSeguranca"});
    }
    // The other workstation, on its own connection, each change committed.
    void cancelar(db::Database& b) { sales::Cancelamento(b, kChave, QStringLiteral("Avaria")); }
    // B prepares the print from what it reads at this moment, so its own view is current and its
    // numbering goes through.
    void numerar(db::Database& b) { sales::PrepararImpressao(b, sales::MostradoDe(b, kChave)); }
    void mudarFrete(db::Database& b)
    {
        // Changing the row alone would leave the titles at the old total, so the document is
        // posted again: the freight goes from 1.000,00 to 1.200,00.
        db::sql::exec(b, QStringLiteral("UPDATE Vendas SET Outros = 1200 WHERE Chave = ?"), {kChave});
        sales::GravarLancamento(b, kChave);
    }
    void mudarParcela(db::Database& b)
    {
        // Touches the instalments by the document's key and leaves the row in Vendas as it was. A
        // refusal in this case must therefore come from the instalment itself, not from the
        // document.
        db::sql::exec(b, QStringLiteral("UPDATE CAReceber SET Cheque = '777' WHERE Chave = ?"), {kChave});
    }

    PapelDeTeste papel;
    // Answers the window's questions and keeps the texts shown, so the test runs without a clerk
    // and can look for the message afterwards.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(DuasEstacoesConhecimento, Bancos);

// One table of cases, one loop. Each case names what A starts, what B commits in between and how A
// finishes; the loop at the end builds the data, runs the three steps in that order and makes the
// same checks for all of them.
TYPED_TEST(DuasEstacoesConhecimento, CadaAcaoDaJanelaERecusadaQuandoOutraEstacaoMudouODocumento)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    // A reference into outraEstacao, which has to stay in scope until the last case has run.
    db::Database& outra = *outraEstacao;
    // The return type is spelled out because a lambda with a deduced one would return the field by
    // value, and the cases would set a copy.
    auto campo = [](TFVendas2& w, const char* c) -> db::Field& { return w.TVendas.FieldByName(QLatin1String(c)); };
    // Leaves A in the middle of an edit: 1100 is typed over the stored 1000 and not yet saved when
    // B acts.
    auto editar = [campo](TFVendas2& w) {
        ASSERT_TRUE(w.BBAlterarClick());
        campo(w, "Outros").SetAsString(QStringLiteral("1100"));
    };
    // Cases that need no start leave comecar empty, and the loop tests for that. As mensagem has a
    // default, only the case that expects silence spells it out.
    struct Caso {
        const char* acao;
        std::function<void(TFVendas2&)> comecar;            // A, before B
        std::function<void(db::Database&)> outraAge;        // B, committed
        std::function<void(TFVendas2&)> terminar;           // A, after B
        bool mensagem = true;
    };
    const Caso casos[] = {
        {"gravar o documento que a outra cancelou", editar, [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { EXPECT_FALSE(w.BBGravarClick()); }},
        {"gravar o documento que a outra numerou", editar, [this](db::Database& b) { this->numerar(b); },
         [](TFVendas2& w) { EXPECT_FALSE(w.BBGravarClick()); }},
        {"gravar o documento cujo frete a outra mudou", editar, [this](db::Database& b) { this->mudarFrete(b); },
         [](TFVendas2& w) { EXPECT_FALSE(w.BBGravarClick()); }},
        {"gravar a forma de recebimento trocada no documento que a outra cancelou",
         [campo](TFVendas2& w) {
             // Here the unsaved change is the form of payment, from two terms to one. Saving it
             // would write new instalments for a document B has already cancelled.
             ASSERT_TRUE(w.BBAlterarClick());
             campo(w, "TpRecebimento").SetAsString(QStringLiteral("01"));
         },
         [this](db::Database& b) { this->cancelar(b); }, [](TFVendas2& w) { EXPECT_FALSE(w.BBGravarClick()); }},
        {"abandonar a troca de forma no documento que a outra cancelou",
         [campo](TFVendas2& w) {
             // Giving up an edit is no conflict, so no message is expected. None of the three
             // typed values may reach the database, and undoing them may not bring back the
             // document as it was before B cancelled it.
             ASSERT_TRUE(w.BBAlterarClick());
             campo(w, "TpRecebimento").SetAsString(QStringLiteral("01"));
             campo(w, "Emissao").SetAsDateTime(QDate::currentDate().addDays(2).startOfDay());
             campo(w, "Devolucao").SetAsString(QStringLiteral("T"));
         },
         [this](db::Database& b) { this->cancelar(b); }, [](TFVendas2& w) { w.BBCancelarClick(); }, false},
        {"referenciar um CT-e no documento que a outra cancelou",
         [campo](TFVendas2& w) {
             // Makes a text of 44 digits, the length of a CT-e or NF-e access key.
             ASSERT_TRUE(w.BBAlterarClick());
             campo(w, "NFeReferenciada").SetAsString(QString(44, u'3'));
         },
         [this](db::Database& b) { this->cancelar(b); }, [](TFVendas2& w) { EXPECT_FALSE(w.BBGravarClick()); }},
        {"imprimir o documento que a outra cancelou", {}, [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { w.SpeedButton2Click(); }},
        {"imprimir o documento que a outra numerou", {}, [this](db::Database& b) { this->numerar(b); },
         [](TFVendas2& w) { w.SpeedButton2Click(); }},
        {"imprimir o documento cujo frete a outra mudou", {}, [this](db::Database& b) { this->mudarFrete(b); },
         [](TFVendas2& w) { w.SpeedButton2Click(); }},
        // The row being corrected is posted, with its document, as the
        // clerk leaves the grid.
        {"sair das NF-e com a NF-e corrigida no documento que a outra cancelou",
         [this](TFVendas2& w) {
             // The row goes straight into the table, behind the window's back, hence the Refresh
             // before it can be edited. The value is then changed from 3.000,00 to 3.500,00 and
             // left unposted; DBGNotasExit is what tries to post it after B's cancellation.
             this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Valor) VALUES (?, ?, 3000)"),
                        {kChave, QStringLiteral("35230112345678000199550010000012341000012345")});
             w.TNFVenda.Refresh();
             w.TNFVenda.Edit();
             w.TNFVenda.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(3500));
         },
         [this](db::Database& b) { this->cancelar(b); }, [](TFVendas2& w) { w.DBGNotasExit(); }},
        {"excluir a parcela que a outra mudou", {}, [this](db::Database& b) { this->mudarParcela(b); },
         [](TFVendas2& w) {
             // Ctrl+Delete in the instalment grid, "Sim" to its question.
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
             // sendEvent delivers the key at once and returns when it has been handled, so the
             // event can live on the stack and the refusal has already happened when the checks
             // start.
             QCoreApplication::sendEvent(w.DBGCAR(), &k);
         }},
        {"cancelar o documento que a outra já cancelou", {}, [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { w.SBCancelamentoClick(); }},
        // A line typed into a grid of the document, posted as the grid posts
        // it when the clerk leaves the line.
        {"incluir uma parcela de 250,00 no documento que a outra cancelou",
         [](TFVendas2& w) {
             // The new row stays unposted until B has cancelled. The closing step calls Post
             // directly instead of a window button, so it is wrapped in ui::ExecutarAcao, through
             // which the refusal reaches the clerk as a message.
             w.TCAReceber.Insert();
             w.TCAReceber.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(250));
             w.TCAReceber.FieldByName(QStringLiteral("Vencimento")).SetAsDate(QDate::currentDate().addDays(90));
         },
         [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { ui::ExecutarAcao([&] { w.TCAReceber.Post(); }); }},
        // The instalments divide the freight total: one typed against the
        // total A shows is refused once B re-priced the document.
        {"incluir uma parcela de 700,00 no documento cujo frete a outra mudou",
         [](TFVendas2& w) {
             // The document is still active in this case; only its total moved, from 1.000,00 to
             // 1.200,00. A check that looked at the cancellation alone would let this row through.
             w.TCAReceber.Insert();
             w.TCAReceber.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(700));
             w.TCAReceber.FieldByName(QStringLiteral("Vencimento")).SetAsDate(QDate::currentDate().addDays(90));
         },
         [this](db::Database& b) { this->mudarFrete(b); },
         [](TFVendas2& w) { ui::ExecutarAcao([&] { w.TCAReceber.Post(); }); }},
        {"alterar a parcela do documento que a outra cancelou",
         [](TFVendas2& w) {
             // Edits an existing instalment, in a field that holds no amount: the refusal does not
             // depend on money being changed.
             w.TCAReceber.Edit();
             w.TCAReceber.FieldByName(QStringLiteral("Cheque")).SetAsString(QStringLiteral("123"));
         },
         [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { ui::ExecutarAcao([&] { w.TCAReceber.Post(); }); }},
        {"incluir uma NF-e de 3.000,00 no documento que a outra cancelou",
         [](TFVendas2& w) {
             w.TNFVenda.Insert();
             w.TNFVenda.FieldByName(QStringLiteral("NF")).SetAsString(QStringLiteral("35230112345678000199550010000012341000012345"));
             w.TNFVenda.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(3000));
         },
         [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) {
             // Leaving the grid posts a row still being edited, so both ways out are tried: after
             // the refused Post, the exit may not slip the NF-e in either.
             ui::ExecutarAcao([&] { w.TNFVenda.Post(); });
             w.DBGNotasExit();
         }},
        {"excluir a NF-e do documento que a outra cancelou",
         [this](TFVendas2& w) {
             // Inserted before B acts, and therefore part of the picture taken later: if the
             // Delete went through, the missing row would show as a difference.
             this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Valor) VALUES (?, '654321', 1000)"), {kChave});
             w.TNFVenda.Refresh();
         },
         [this](db::Database& b) { this->cancelar(b); },
         [](TFVendas2& w) { ui::ExecutarAcao([&] { w.TNFVenda.Delete(); }); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        // Emptying the tables lets the same key be inserted again. The Cad_ records from SetUp
        // stay, which is why their counters need the UPDATE that follows.
        for (const char* tabela : {"Estoque", "CAReceber", "Vendas", "Caixa", "NFVenda", "LogSeguranca", "Numeracao"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 122, NFScan = 40"));
        this->conhecimento();
        {
            // The window must be opened before B acts, since its reading is what has to go out of
            // date. The inner block closes it at the end of the case, also on the continue below.
            TFVendas2 w(this->d);
            ASSERT_TRUE(w.TVendas.Locate(QStringLiteral("Chave"), kChave));
            w.AfterScroll();
            // Calling an empty std::function throws std::bad_function_call.
            if (c.comecar) c.comecar(w);
            c.outraAge(outra);
            // Taken after B's commit, so B's changes and any rows the start of the case inserted
            // belong to the expected state. Equality then says that A added nothing and also took
            // back nothing of what B wrote.
            const QStringList antes = this->retrato();
            // Texts from the opening steps are dropped, so those checked below come from A's last
            // step.
            this->respostas.limpar();
            // Every question gets a yes, so an action cannot stop merely because a confirmation
            // was declined; what stops it has to be the refusal.
            this->respostas.padrao(ui::Botao::Sim);
            c.terminar(w);
            EXPECT_EQ(this->retrato(), antes);
            // Also holds for the cases that never began an edit: a refused action may not leave
            // the document in edit.
            EXPECT_EQ(w.TVendas.state(), db::State::Browse);
            // The continue skips the checks further down, including the one on printed forms after
            // the block, so that one is made here as well.
            if (!c.mensagem) {
                EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
                EXPECT_TRUE(this->papel.impressos.isEmpty());
                continue;
            }
            // Looks for the message among the texts instead of demanding it alone, since
            // confirmation questions are collected in the same list.
            EXPECT_TRUE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u" / ").toStdString();
            // The window shows the stored document, its edit over.
            EXPECT_EQ(w.TVendas.FieldByName(QStringLiteral("Documento")).AsString(),
                      this->valor(QStringLiteral("SELECT Documento FROM Vendas WHERE Chave = ?"), {kChave}).toString());
            // Compares whether the field is filled, not its content: it is enough to tell a
            // cancelled document from an active one on the screen.
            EXPECT_EQ(w.TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull(),
                      this->valor(QStringLiteral("SELECT Cancelado FROM Vendas WHERE Chave = ?"), {kChave}).isNull());
        }
        // Checked once the window is gone, so a form printed while it closes would count too.
        EXPECT_TRUE(this->papel.impressos.isEmpty());
    }
}

}
