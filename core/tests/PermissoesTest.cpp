// Users and permissions editor: the two combos and their stored codes, the
// password typed twice and stored as a hash (never shown), rights applied at
// the next check, the twin boxes, the search, deleting and closing.
#include "core/JanelasAbertas.h"
#include "core/testsupport/BancoAplicacao.h"

#include "core/Login.h"
#include "core/UConf_Senha.h"
#include "core/UPermissoes.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"

#include <QCoreApplication>
#include <QTimer>

using namespace bancoteste;
using namespace coreteste;

TEST(PermissoesCombos, StoredCodesAndTheItemsShown)
{
    struct CasoVendas { QVariant codigo; const char* item; };
    const CasoVendas vendas[] = {{0, "Modelo 01"}, {1, "Modelo 02"}, {2, "Modelo 03"}, {7, "Modelo 03"}, {QVariant(), "Modelo 03"}};
    for (const CasoVendas& c : vendas)
        EXPECT_EQ(permissoes::ItensVendasEstoque().value(permissoes::IndiceVendasEstoque(c.codigo)), QString::fromUtf8(c.item))
            << c.codigo.toString().toStdString();
    struct CasoProducao { const char* codigo; const char* item; };
    const CasoProducao producao[] = {{"0", "Total"}, {"1", "Nível 1"}, {"2", "Nível 2"}, {"3", "Nível 3"},
                                     {"4", "Sem acesso"}, {"9", "Sem acesso"}, {"", "Sem acesso"}};
    for (const CasoProducao& c : producao)
        EXPECT_EQ(permissoes::ItensProducao().value(permissoes::IndiceProducao(QString::fromUtf8(c.codigo))), QString::fromUtf8(c.item))
            << c.codigo;
    // Each item stores its code, and the code shows that item again.
    const int codigosVendas[] = {0, 1, 2};
    const char* codigosProducao[] = {"1", "2", "3", "4", "0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(permissoes::CodigoVendasEstoque(i), codigosVendas[i]);
        EXPECT_EQ(permissoes::IndiceVendasEstoque(codigosVendas[i]), i);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(permissoes::CodigoProducao(i), QString::fromLatin1(codigosProducao[i]));
        EXPECT_EQ(permissoes::IndiceProducao(permissoes::CodigoProducao(i)), i);
    }
}

TEST(PermissoesCaixas, FiftyOneBoxesInSixColumnsOnRealRights)
{
    const QList<permissoes::Caixa>& c = permissoes::Caixas();
    EXPECT_EQ(c.size(), 51);
    int porColuna[7] = {};
    QStringList colunas;
    for (Direito d : direitos::Todos()) colunas << direitos::Coluna(d);
    for (const permissoes::Caixa& k : c) {
        ++porColuna[k.coluna];
        EXPECT_TRUE(colunas.contains(QString::fromLatin1(k.campo))) << k.campo;
    }
    EXPECT_EQ((std::vector<int>(porColuna + 1, porColuna + 7)), (std::vector<int>{8, 8, 9, 8, 9, 9}));
}

namespace {

class Permissoes : public NosBancos<SQLite> {
protected:
    Permissoes() : NosBancos<SQLite>({login::DeclararTabelas}) {}
    void SetUp() override
    {
        NosBancos<SQLite>::SetUp();
        inserir(QStringLiteral("Splash"), {{"Nome", "ANA"}, {"Senha", login::HashSenha(QStringLiteral("antiga"))},
                                           {"VendasEstoque", 2}, {"FormulaProducao", "0"}, {"Administrador", "T"}});
        inserir(QStringLiteral("Splash"), {{"Nome", "BETO"}, {"VendasEstoque", 0}, {"FormulaProducao", "2"}});
        // The administrator ANA is logged in; the rights are read afresh.
        entrar(QStringLiteral("ANA"));
        inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00012"}, {"Nome", "Vendedor Doze"}});
        conf = std::make_unique<TFConf_Senha>();
        janelas::Lembrar(QStringLiteral("TFConf_Senha"), conf.get());
        janela = std::make_unique<TFPermissoes>(d);
    }
    void TearDown() override
    {
        janela.reset();
        conf.reset();
        direitos::DefinirFonte({});
        NosBancos<SQLite>::TearDown();
    }
    void entrar(const QString& nome)
    {
        const qint64 chave = valor(QStringLiteral("SELECT Chave FROM Splash WHERE Nome = ?"), {nome}).toLongLong();
        direitos::DefinirFonte([this, chave](const QString& coluna) { return login::Campo(d, chave, coluna); });
    }
    QString senha(const QString& nome)
    {
        return valor(QStringLiteral("SELECT Senha FROM Splash WHERE Nome = ?"), {nome}).toString();
    }
    void irPara(const QString& nome)
    {
        janela->ELocalizar()->setText(nome);
        ASSERT_EQ(janela->TPermissoes().FieldByName(QStringLiteral("Nome")).AsString(), nome);
    }
    // Answers the confirmation window, if it opens, with `texto`.
    void retipar(const QString& texto)
    {
        QTimer::singleShot(0, [this, texto] {
            if (!conf->isVisible()) return;
            ++confirmacoes;
            conf->ESenha()->setText(texto);
            conf->BBOKClick();
        });
    }
    void digitarSenha(const QString& texto)
    {
        janela->EntrarSenha();
        janela->ESenha()->setText(texto);
        emit janela->ESenha()->textEdited(texto);
    }

    RespostasRoteirizadas respostas;
    std::unique_ptr<TFConf_Senha> conf;
    std::unique_ptr<TFPermissoes> janela;
    int confirmacoes = 0;
};

TEST_F(Permissoes, CombosFollowTheRowAndAChoiceIsStoredAtOnce)
{
    irPara(QStringLiteral("ANA"));
    EXPECT_EQ(janela->CBVendasEstoque()->currentText(), u"Modelo 03");
    EXPECT_EQ(janela->CBProducao()->currentText(), u"Total");
    irPara(QStringLiteral("BETO"));
    EXPECT_EQ(janela->CBVendasEstoque()->currentText(), u"Modelo 01");
    EXPECT_EQ(janela->CBProducao()->currentText(), u"Nível 2");
    janela->EscolherVendasEstoque(1);
    janela->EscolherProducao(3);
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);
    EXPECT_EQ(valor(QStringLiteral("SELECT VendasEstoque FROM Splash WHERE Nome = 'BETO'")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT FormulaProducao FROM Splash WHERE Nome = 'BETO'")).toString(), u"4");
    // A text that names nobody leaves the row where it is.
    janela->ELocalizar()->setText(QStringLiteral("NINGUEM"));
    EXPECT_EQ(janela->TPermissoes().FieldByName(QStringLiteral("Nome")).AsString(), u"BETO");
}

TEST_F(Permissoes, APasswordIsTypedTwiceAndStoredAsAHash)
{
    irPara(QStringLiteral("ANA"));
    const QString antiga = senha(QStringLiteral("ANA"));
    EXPECT_TRUE(janela->ESenha()->text().isEmpty()) << "the stored password is never shown";

    // Leaving the box unchanged asks nothing; posting keeps the stored hash.
    janela->Movimentacao()->Clicar(ui::DBNavigator::Alterar);
    janela->EntrarSenha();
    retipar(QStringLiteral("x"));
    janela->SairSenha();
    QCoreApplication::processEvents();
    janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(confirmacoes, 0);
    EXPECT_EQ(senha(QStringLiteral("ANA")), antiga);

    // Retyped differently (the case counts): the message, and the post asks again.
    janela->Movimentacao()->Clicar(ui::DBNavigator::Alterar);
    digitarSenha(QStringLiteral("nova123"));
    retipar(QStringLiteral("NOVA123"));
    janela->SairSenha();
    EXPECT_EQ(confirmacoes, 1);
    EXPECT_EQ(respostas.ultimo(), permissoes::MensagemSenhaDiverge);
    EXPECT_EQ(janela->ESenha()->text(), u"nova123");
    retipar(QStringLiteral("outra"));
    janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(confirmacoes, 2);
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Edit) << "an unconfirmed password is not stored";
    EXPECT_EQ(senha(QStringLiteral("ANA")), antiga);

    // Retyped the same: no message, stored as a hash, the box empty again.
    respostas.limpar();
    retipar(QStringLiteral("nova123"));
    janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(confirmacoes, 3);
    EXPECT_TRUE(respostas.textos().isEmpty());
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);
    EXPECT_TRUE(login::EhHash(senha(QStringLiteral("ANA"))));
    EXPECT_TRUE(login::ConfereSenha(senha(QStringLiteral("ANA")), QStringLiteral("nova123")));
    EXPECT_TRUE(janela->ESenha()->text().isEmpty());
}

TEST_F(Permissoes, ARightTickedAndSavedAppliesAtTheNextCheck)
{
    const qint64 chave = valor(QStringLiteral("SELECT Chave FROM Splash WHERE Nome = 'BETO'")).toLongLong();
    const auto deBeto = [&](const QString& coluna) { return login::Campo(d, chave, coluna); };
    EXPECT_EQ(deBeto(QStringLiteral("Caixa")), u"F");
    irPara(QStringLiteral("BETO"));
    // The boxes do not start an edit by themselves.
    janela->Marcas(QStringLiteral("Caixa")).value(0)->click();
    EXPECT_FALSE(janela->Marcas(QStringLiteral("Caixa")).value(0)->isChecked());
    janela->Movimentacao()->Clicar(ui::DBNavigator::Alterar);
    janela->Marcas(QStringLiteral("Caixa")).value(0)->click();
    // Either "Recursos humanos" box ticks both.
    QList<ui::DBCheckBox*> rh = janela->Marcas(QStringLiteral("RecursosHumanos"));
    ASSERT_EQ(rh.size(), 2);
    rh[1]->click();
    EXPECT_TRUE(rh[0]->isChecked());
    EXPECT_TRUE(rh[1]->isChecked());
    janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    // BETO, logging in now, holds them at his first check.
    entrar(QStringLiteral("BETO"));
    EXPECT_TRUE(direitos::Tem(Direito::Caixa));
    EXPECT_TRUE(direitos::Tem(Direito::RecursosHumanos));
}

TEST_F(Permissoes, DeletingAsksFirst)
{
    irPara(QStringLiteral("BETO"));
    respostas.responder(ui::Botao::Nao);
    janela->Movimentacao()->Clicar(ui::DBNavigator::Excluir);
    EXPECT_EQ(respostas.ultimo(), u"Deseja excluir?");
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash")), 2);
    respostas.responder(ui::Botao::Sim);
    janela->Movimentacao()->Clicar(ui::DBNavigator::Excluir);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash WHERE Nome = 'BETO'")), 0);
}

TEST_F(Permissoes, ClosingPostsAUserWithALoginAndDropsOneWithout)
{
    // A new user without a login: dropped, not left pending.
    janela->Movimentacao()->Clicar(ui::DBNavigator::Incluir);
    janela->EscolherVendasEstoque(1);
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Insert);
    EXPECT_TRUE(janela->FecharPermissoes());
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash")), 2);

    // A new user is not kept without a password.
    janela->Movimentacao()->Clicar(ui::DBNavigator::Incluir);
    janela->ENome()->setText(QStringLiteral("EVA"));
    emit janela->ENome()->textEdited(QStringLiteral("EVA"));
    janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(respostas.ultimo(), u"Informe a senha do novo usuário.");
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Insert);
    janela->Movimentacao()->Clicar(ui::DBNavigator::Cancelar);

    // Two users typed one after the other, each with its own password.
    for (const QString& nome : {QStringLiteral("carla"), QStringLiteral("DIEGO")}) {
        janela->Movimentacao()->Clicar(ui::DBNavigator::Incluir);
        janela->ENome()->setText(nome);
        emit janela->ENome()->textEdited(nome);
        digitarSenha(nome + QStringLiteral("#1"));
        retipar(nome + QStringLiteral("#1"));
        janela->SairSenha();
        if (nome == u"carla") janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar);
    }
    // The second is still being typed when the window closes: posted.
    EXPECT_TRUE(janela->FecharPermissoes());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash")), 4);

    EXPECT_TRUE(login::ConfereSenha(senha(QStringLiteral("CARLA")), QStringLiteral("carla#1")));
    EXPECT_TRUE(login::ConfereSenha(senha(QStringLiteral("DIEGO")), QStringLiteral("DIEGO#1")));
    EXPECT_FALSE(login::ConfereSenha(senha(QStringLiteral("DIEGO")), QStringLiteral("carla#1")));
}

}  // namespace

namespace {

// A user without the right to administer the users logged in while the
// editor is open (left open by an administrator): every write of it is
// refused with the message and writes nothing, one begun by the
// administrator included, which stays as typed; a post by any other path
// over the users is refused the same way.
TEST_F(Permissoes, EveryWriteAsksTheRightOfTheUserLoggedInNow)
{
    const auto administrador = [this](const QString& nome) {
        return valor(QStringLiteral("SELECT Administrador FROM Splash WHERE Nome = ?"), {nome}).toString();
    };
    irPara(QStringLiteral("BETO"));
    // ANA starts ticking "Administrar" on BETO's row, then BETO logs in.
    janela->Movimentacao()->Clicar(ui::DBNavigator::Alterar);
    ui::DBCheckBox* adm = janela->Marcas(QStringLiteral("Administrador")).value(0);
    ASSERT_TRUE(adm);
    adm->click();
    ASSERT_TRUE(adm->isChecked());
    entrar(QStringLiteral("BETO"));

    struct Caso {
        const char* oque;
        std::function<void()> agir;
    };
    const QList<Caso> casos = {
        {"Gravar", [&] { janela->Movimentacao()->Clicar(ui::DBNavigator::Gravar); }},
        {"fechar a janela", [&] { EXPECT_FALSE(janela->FecharPermissoes()); }},
        {"Estoque / vendas", [&] { janela->EscolherVendasEstoque(2); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        respostas.limpar();
        c.agir();
        EXPECT_EQ(respostas.textos(), QStringList{direitos::MensagemSemPermissao});
        EXPECT_EQ(administrador(QStringLiteral("BETO")), u"F");
        EXPECT_EQ(janela->TPermissoes().state(), db::State::Edit) << "what was typed stays";
        EXPECT_TRUE(adm->isChecked());
    }
    janela->Movimentacao()->Clicar(ui::DBNavigator::Cancelar);
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);

    // Nothing starts either: edit, insert, delete, a combo.
    const QList<Caso> inicios = {
        {"Alterar", [&] { janela->Movimentacao()->Clicar(ui::DBNavigator::Alterar); }},
        {"Incluir", [&] { janela->Movimentacao()->Clicar(ui::DBNavigator::Incluir); }},
        {"Excluir", [&] { janela->Movimentacao()->Clicar(ui::DBNavigator::Excluir); }},
        {"Produção", [&] { janela->EscolherProducao(4); }},
    };
    for (const Caso& c : inicios) {
        SCOPED_TRACE(c.oque);
        respostas.limpar();
        c.agir();
        EXPECT_EQ(respostas.textos(), QStringList{direitos::MensagemSemPermissao}) << "asked nothing else";
        EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash")), 2);
        EXPECT_EQ(janela->CBProducao()->currentText(), u"Nível 2");
    }

    // Any dataset over the users writes through their owner.
    login::TabelaUsuarios outra(d);
    outra.SetIndexFieldNames(QStringLiteral("Nome"));
    outra.Open();
    ASSERT_TRUE(outra.Locate(QStringLiteral("Nome"), QStringLiteral("BETO")));
    outra.Edit();
    outra.FieldByName(QStringLiteral("Administrador")).SetValue(QStringLiteral("T"));
    EXPECT_THROW(outra.Post(), db::Error);
    outra.Cancel();
    EXPECT_THROW(outra.Delete(), db::Error);
    EXPECT_EQ(administrador(QStringLiteral("BETO")), u"F");
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Splash")), 2);

    // The administrator back: the same row is written.
    entrar(QStringLiteral("ANA"));
    outra.Edit();
    outra.FieldByName(QStringLiteral("Administrador")).SetValue(QStringLiteral("T"));
    EXPECT_TRUE(outra.Post());
    EXPECT_EQ(administrador(QStringLiteral("BETO")), u"T");
}

}  // namespace
