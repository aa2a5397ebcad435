// The windows that edit titles in place, on every back-end: the freight
// document's instalment grid, the receipt's cheque grid and the commission
// of a title. Each saves what the clerk typed; when another workstation
// changed the title meanwhile, the clerk reads "Registro alterado por outro
// usuário…" and nothing is written. All of them post through the titles'
// owner (car::TabelaTitulos), so one table of cases serves them.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UEditarComissao.h"
#include "registrations/TabelasICMS.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "sales/URecFaturado.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSqlRecord>
#include <functional>

namespace {

const QString kDocumento = QStringLiteral("00001");

template <class B>
class TitulosNasJanelas : public coreteste::BancoAplicacao<B> {
protected:
    TitulosNasJanelas()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas,
                                        sales::DeclararTabelas, registrations::DeclararTabelasICMS},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        this->inserir("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"CTE", 122}, {"NFScan", 40}});
        this->inserir("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Portador", "03"}});
        // The bank operation that carries the client's títulos.
        this->inserir("Operacoes", {{"Operacao", "03"}, {"Descricao", "BANCO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "DUAS VEZES"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}});
    }

public:
    // A freight document of today, 1.000,00 in two instalments of 500,00;
    // returns the first instalment, the title every window edits.
    qint64 documento()
    {
        for (const char* t : {"Estoque", "CAReceber", "Vendas", "Caixa"}) this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, Outros, ValorNF, ER, Impresso, Devolucao) VALUES (?, ?, '00007', "
                                  "'00007', 'Remetente', '02', 'F', ?, 0, 1000, 0, 'F', 'F', 'F')"),
                   {kDocumento, kDocumento,
                    db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)))});
        sales::GravarLancamento(this->d, kDocumento);
        return this->valor("SELECT MIN(Chave2) FROM CAReceber WHERE Chave = ?", {kDocumento}).toLongLong();
    }
    QStringList retrato()
    {
        QStringList r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave2, Documento, Banco, Cheque, Vencimento, Valor, Valor2, ComissVendedor, "
                                    "Historico, Cancelado FROM CAReceber ORDER BY Chave2"));
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < st->record().count(); ++i) l << st->value(i).toString();
            r << l.join(u'|');
        }
        return r;
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(TitulosNasJanelas, bancoteste::Todos);

// The other workstation's change arrives while the clerk's post of the row
// is under way: after the window read the row for the edit, before the write.
void antesDeGravar(db::Dataset& ds, const std::function<void()>& outraAge)
{
    ds.BeforePost = [regra = ds.BeforePost, outraAge](db::Dataset& d) {
        outraAge();
        if (regra) regra(d);
    };
}

TYPED_TEST(TitulosNasJanelas, WhatTheClerkTypedIsSavedUnlessAnotherWorkstationChangedTheTitle)
{
    using Outra = std::function<void()>;
    struct Caso {
        const char* acao;
        // The window on title `t`: the clerk edits it and saves, and
        // `outraAge` runs at the moment the other workstation commits.
        std::function<void(db::Database& banco, qint64 t, const Outra& outraAge)> editar;
        // What is stored afterwards when nobody else changed the title.
        const char* consulta;
        QString gravado;
    };
    const auto conhecimento = [](db::Database& banco) {
        auto w = std::make_unique<TFVendas2>(banco);
        EXPECT_TRUE(w->TVendas.Locate(QStringLiteral("Chave"), kDocumento));
        w->AfterScroll();
        return w;
    };
    const QList<Caso> casos = {
        {"o cheque digitado na parcela do conhecimento",
         [&](db::Database& banco, qint64 t, const Outra& outraAge) {
             auto w = conhecimento(banco);
             ASSERT_TRUE(w->TCAReceber.Locate(QStringLiteral("Chave2"), t));
             antesDeGravar(w->TCAReceber, outraAge);
             w->DBGCAR()->GravarCelula(0, 4, QStringLiteral("123"));
         },
         "SELECT Cheque FROM CAReceber WHERE Chave2 = ?", QStringLiteral("123")},
        {"a parcela do conhecimento excluída (Ctrl+Delete, \"Sim\")",
         [&](db::Database& banco, qint64 t, const Outra& outraAge) {
             auto w = conhecimento(banco);
             ASSERT_TRUE(w->TCAReceber.Locate(QStringLiteral("Chave2"), t));
             outraAge();   // the grid shows the row as it was
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
             QCoreApplication::sendEvent(w->DBGCAR(), &k);
         },
         "SELECT COUNT(*) FROM CAReceber WHERE Chave2 = ?", QStringLiteral("0")},
        {"banco e cheque digitados no recebimento faturado",
         [](db::Database& banco, qint64 t, const Outra& outraAge) {
             TFRecFaturado dlg(banco, {t}, 3);
             ASSERT_TRUE(janelateste::Abrir(dlg));
             ASSERT_TRUE(dlg.DBGrid1->Digitar(0, 0, QStringLiteral("341")));
             antesDeGravar(dlg.TCAReceber, outraAge);
             dlg.DBGrid1->Digitar(0, 2, QStringLiteral("000555"));
         },
         "SELECT Banco || '/' || Cheque FROM CAReceber WHERE Chave2 = ?", QStringLiteral("341/000555")},
        {"a comissão digitada no diálogo do título",
         [](db::Database& banco, qint64 t, const Outra& outraAge) {
             TFCARBaixa w(banco, nullptr, QDate::currentDate());
             ASSERT_TRUE(janelateste::Abrir(w));
             w.Reabrir(t);
             ASSERT_EQ(w.TituloAtual(), t);
             w.ExecutarEditarComissao = [&](TFEditarComissao& dlg) {
                 outraAge();   // while the dialog is open
                 dlg.dbedtComissao->setText(QStringLiteral("4"));
                 dlg.BitBtn1Click();
                 return dlg.result() == QDialog::Accepted;
             };
             w.Item("EditarComissao")->trigger();
         },
         "SELECT ComissVendedor FROM CAReceber WHERE Chave2 = ?", QStringLiteral("4")},
    };
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    for (const Caso& c : casos)
        for (const bool outraMudou : {false, true}) {
            SCOPED_TRACE(std::string(c.acao) + (outraMudou ? ", mudado na outra estação" : ""));
            const qint64 t = this->documento();
            QStringList antes;
            bool agiu = false;
            const Outra outraAge = [&] {
                if (agiu) return;   // once, whatever the window does after
                agiu = true;
                if (outraMudou)
                    db::sql::exec(*outraEstacao, QStringLiteral("UPDATE CAReceber SET Historico = 'outra' WHERE Chave2 = ?"), {t});
                antes = this->retrato();
                this->respostas.limpar();
                this->respostas.padrao(ui::Botao::Sim);
            };
            c.editar(this->d, t, outraAge);
            ASSERT_TRUE(agiu);
            const QString mensagens = this->respostas.textos().join(u" / ");
            if (!outraMudou) {
                EXPECT_EQ(this->valor(QString::fromLatin1(c.consulta), {t}).toString(), c.gravado);
                EXPECT_FALSE(this->respostas.textos().contains(db::staleMessage())) << mensagens.toStdString();
                continue;
            }
            EXPECT_EQ(this->retrato(), antes);
            EXPECT_TRUE(this->respostas.textos().contains(db::staleMessage())) << mensagens.toStdString();
        }
}

}
