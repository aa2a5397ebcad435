// Two families of rows the authority keeps closed, each on every path that
// writes them, on SQLite and Firebird:
//  - a CT-e carried by an authorised manifest that is neither closed nor
//    cancelled is not cancelled (the manifest is closed or cancelled first):
//    the cancel button of an authorised CT-e, the event alone, the
//    cancellation in the system, and the button on a CT-e not authorised;
//  - a manifest closed or cancelled takes no write: its header typed in the
//    window, or posted after another workstation closed it, its deletion,
//    a document added, a route row added or removed, its issue.
// Each refusal says why and writes nothing; the same paths on open rows go on.
#include "CenarioCTe.h"
#include "CenarioMDFe.h"
#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "core/testsupport/AjustesTeste.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/CancelamentoCTe.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/EmissaoMDFe.h"
#include "fiscal/MDFe.h"
#include "fiscal/UCTECancelamento.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/XmlMDFe.h"
#include "platform/db/Expect.h"
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/fiscal/BibliotecaMDFe.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/EmissaoCTe.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include <QSqlRecord>
#include <QToolButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace ctenomanifesto {

using bancoteste::Valores;

const QString Protocolo = QStringLiteral("135230000000123");

// The manifest that lists the CT-e, in each state a manifest goes through.
struct EstadoManifesto {
    const char* nome;
    bool existe;
    Valores cabecalho;
    bool outroDocumento = false;   // it lists another CT-e, not this one
    // The key the manifest's row stores: none, this CT-e's, or the key of
    // a CT-e of the same number in the contingency series.
    enum class Chave { Nenhuma, Deste, Contingencia } chave = Chave::Nenhuma;
    bool prende = false;           // the CT-e is not cancelled while it lists it
};

const QList<EstadoManifesto>& estadosManifesto()
{
    static const QList<EstadoManifesto> e = {
        {"sem MDF-e", false, {}},
        {"MDF-e não enviado", true, {}},
        {"MDF-e autorizado", true, {{"Protocolo", "941230000000777"}}, false, EstadoManifesto::Chave::Nenhuma, true},
        {"MDF-e autorizado e encerrado", true, {{"Protocolo", "941230000000777"}, {"Encerrado", "T"}}},
        {"MDF-e autorizado e cancelado", true, {{"Protocolo", "941230000000777"}, {"Cancelado", "T"}}},
        {"MDF-e autorizado com outro CT-e", true, {{"Protocolo", "941230000000777"}}, true},
        {"MDF-e com protocolo vazio", true, {{"Protocolo", ""}}},
        {"MDF-e autorizado com a chave deste CT-e", true, {{"Protocolo", "941230000000777"}}, false,
         EstadoManifesto::Chave::Deste, true},
        {"MDF-e autorizado com o CT-e de mesmo número em contingência", true, {{"Protocolo", "941230000000777"}}, false,
         EstadoManifesto::Chave::Contingencia},
        // Sent and awaiting the answer, which may authorise it with this CT-e.
        {"MDF-e enviado, aguardando o resultado", true, {{"Enviado", "T"}}, false, EstadoManifesto::Chave::Nenhuma, true},
        {"MDF-e enviado com outro CT-e", true, {{"Enviado", "T"}}, true},
    };
    return e;
}

template <class B>
class CTeNoManifesto : public coreteste::BancoAplicacao<B> {
protected:
    CTeNoManifesto()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas,
                                        sales::DeclararTabelas, fiscal::DeclararTabelasMDFe},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        config::DefinirPastaTrabalho(pasta.path());
        ajustes->CaminhoNfe = pasta.filePath(QStringLiteral("nfe"));
        ajustes->BibliotecaCTe = QStringLiteral("Teste");
        ajustes->TipoCTe = QStringLiteral("1");
        ajustes.Aplicar();
        cteteste::Cenario c;
        c.vendas.insert(QStringLiteral("Impresso"), QStringLiteral("T"));
        c.vendas.insert(QStringLiteral("Selo"), Protocolo);
        cteteste::GravarCenario(this->d, c);
        this->exec(QStringLiteral("INSERT INTO CAReceber (Chave, Chave2, Documento, Valor, Criador) "
                                  "VALUES ('00001', 1, '001234P1/1', 100, 'V')"));
        fiscal::RegistrarEmissaoCTe();
    }
    void TearDown() override
    {
        sales::DefinirEmissaoCTe(nullptr);
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // The document active again, its manifest in state `e`.
    void preparar(const EstadoManifesto& e, bool autorizado)
    {
        this->exec(QStringLiteral("UPDATE Vendas SET Cancelado = NULL, Impresso = ?"),
                   {autorizado ? QStringLiteral("T") : QStringLiteral("F")});
        this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL"));
        this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = 'F'"));
        this->exec(QStringLiteral("DELETE FROM MDFeDetalhe"));
        this->exec(QStringLiteral("DELETE FROM MDFeCabecalho"));
        roteiro->chamadas.clear();
        respostas.reset();
        respostas = std::make_unique<RespostasRoteirizadas>();
        if (!e.existe) return;
        Valores c{{"Documento", "000007"}};
        c.insert(e.cabecalho);
        const qlonglong m = mdfeteste::GravarCabecalho(this->d, c);
        Valores linha{{"MDFe", m}, {"Documento", e.outroDocumento ? "009999" : "001234"},
                      {"Emissao", cteteste::dia(2023, 6, 15)}, {"Cliente", "00001"}, {"Bruto", 10.0}, {"TotalVenda", 100.0}};
        if (e.chave != EstadoManifesto::Chave::Nenhuma) {
            const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
            QString chave = fiscal::ChaveCTe(doc).chave;
            if (e.chave == EstadoManifesto::Chave::Contingencia) {
                fiscal::DadosChave k{doc.empresa.Texto(QStringLiteral("UF")), QDate(2023, 6, 15),
                                     doc.empresa.Texto(QStringLiteral("CGC")), fiscal::ModeloCTe,
                                     fiscal::SerieContingencia, 1234};
                chave = fiscal::MontarChave(k).chave;
            }
            linha.insert(QStringLiteral("ChaveCTe"), chave);
        }
        this->inserir(QStringLiteral("MDFeDetalhe"), linha);
    }
    // The document, its service row and its title: cancelled or not.
    QString marcas()
    {
        return QStringLiteral("%1 %2 %3")
            .arg(this->valor(QStringLiteral("SELECT Cancelado FROM Vendas")).isNull() ? u"ativo" : u"cancelado",
                 this->valor(QStringLiteral("SELECT Cancelado FROM Estoque WHERE Tipo = 'Saída2'")).toString(),
                 this->valor(QStringLiteral("SELECT Cancelado FROM CAReceber")).toString());
    }

    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<bibliotecacte::RoteiroCTe> roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    bibliotecacte::RegistroRoteiro registro{roteiro, QStringLiteral("Teste")};
    // Renewed for each case: answers a refused case left unused go with it.
    std::unique_ptr<RespostasRoteirizadas> respostas;
};
TYPED_TEST_SUITE(CTeNoManifesto, bancoteste::Todos);

// Every way a CT-e is cancelled × every state of the manifest that lists it.
TYPED_TEST(CTeNoManifesto, CTeDeUmMDFeAbertoNaoECancelado)
{
    struct Caminho {
        const char* nome;
        bool autorizado;   // the CT-e
        std::function<void()> cancelar;
    };
    const QList<Caminho> caminhos = {
        {"botão Cancelar, CT-e autorizado", true,
         [this] {
             this->respostas->responder(ui::Botao::Sim);                                   // "Deseja cancelar?"
             this->respostas->responder(ui::Botao::OK, QStringLiteral("Carga avariada"));   // the reason
             ui::ExecutarAcao([&] { sales::CancelarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")); });
         }},
        {"evento de cancelamento", true,
         [this] { fiscal::TFCTECancelamento({&this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada")}).Desfecho(); }},
        {"cancelamento no sistema após o evento", true,
         [this] {
             ui::ExecutarAcao([&] {
                 sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada"),
                                     sales::OrigemCancelamento::EventoCTeAceito);
             });
         }},
        {"botão Cancelar, CT-e não autorizado", false,
         [this] {
             this->respostas->responder(ui::Botao::Sim);
             this->respostas->responder(ui::Botao::OK, QStringLiteral("Carga avariada"));
             ui::ExecutarAcao([&] { sales::CancelarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")); });
         }},
    };
    const QString recusaAutorizado =
        QStringLiteral("O CT-e 001234 está no MDFe 000007, autorizado e não encerrado: encerre ou cancele o MDFe antes "
                       "de cancelar o CT-e.");
    const QString recusaEnviado =
        QStringLiteral("O CT-e 001234 está no MDFe 000007, enviado e aguardando o resultado: consulte o resultado do "
                       "MDFe (Registrar MDFe) antes de cancelar o CT-e.");
    QStringList tabela;
    for (const Caminho& c : caminhos) {
        for (const EstadoManifesto& e : estadosManifesto()) {
            SCOPED_TRACE(std::string(c.nome) + " / " + e.nome);
            const QString recusa = e.cabecalho.contains(QStringLiteral("Enviado")) ? recusaEnviado : recusaAutorizado;
            this->preparar(e, c.autorizado);
            c.cancelar();
            const QString marcas = this->marcas();
            const bool evento = this->roteiro->metodos().contains(QStringLiteral("CancelaCTEvento"));
            const bool recusado = this->respostas->contem(recusa);
            tabela << QStringLiteral("%1 | %2 | %3 | evento %4 | %5")
                          .arg(QString::fromUtf8(c.nome), QString::fromUtf8(e.nome), marcas, evento ? u"sim" : u"não",
                               recusado ? QStringLiteral("recusado") : this->respostas->textos().join(u" / ").left(60));
            const bool aberto = e.prende;
            EXPECT_EQ(marcas, aberto ? u"ativo F F" : u"cancelado T T");
            EXPECT_EQ(recusado, aberto);
            // Refused before the authority is asked.
            if (aberto) {
                EXPECT_FALSE(evento);
            }
        }
    }
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

// The clerk at the freight document window (1366x768): "Cancelar" on a
// CT-e an authorised manifest carries says which manifest to close first,
// asks nothing and leaves the document active; once the manifest is closed
// the same button cancels it (question, reason, the authority's event).
TYPED_TEST(CTeNoManifesto, BotaoCancelarDaJanelaComOMDFeAbertoEDepoisEncerrado)
{
    this->ajustes->CTe = QStringLiteral("Sim");
    this->ajustes.Aplicar();
    this->preparar(estadosManifesto().at(2), true);   // "MDF-e autorizado"
    TFVendas2 w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    ASSERT_TRUE(w.TVendas.Locate(QStringLiteral("Chave"), QStringLiteral("00001")));
    auto* cancelar = w.findChild<QToolButton*>(QStringLiteral("SBCancelamento"));
    ASSERT_TRUE(cancelar);
    cancelar->click();
    EXPECT_EQ(this->respostas->textos(),
              QStringList{QStringLiteral("O CT-e 001234 está no MDFe 000007, autorizado e não encerrado: encerre ou "
                                         "cancele o MDFe antes de cancelar o CT-e.")});
    EXPECT_TRUE(w.TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull());
    EXPECT_EQ(this->marcas(), u"ativo F F");
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    janelateste::Foto(w, QStringLiteral("conhecimento-cancelar-cte-no-mdfe-aberto"));

    // The manifest closed (its event accepted): now the CT-e is cancelled.
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Encerrado = 'T'"));
    this->respostas->limpar();
    this->respostas->responder(ui::Botao::Sim);
    this->respostas->responder(ui::Botao::OK, QStringLiteral("Carga avariada"));
    cancelar->click();
    EXPECT_EQ(this->marcas(), u"cancelado T T");
    EXPECT_TRUE(this->roteiro->metodos().contains(QStringLiteral("CancelaCTEvento")));
    EXPECT_FALSE(w.TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull());
    janelateste::Foto(w, QStringLiteral("conhecimento-cancelado-apos-encerrar-mdfe"));
}

// ---- a manifest closed or cancelled

template <class B>
class ManifestoFechado : public coreteste::BancoAplicacao<B> {
protected:
    ManifestoFechado()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasMDFe})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        mdfeteste::GravarEmpresaEClientes(this->d);
        mdfeteste::GravarVenda(this->d, QStringLiteral("00001"), QStringLiteral("001234"), cteteste::dia(2026, 12, 14),
                               QStringLiteral("00001"));
        mdfeteste::GravarVenda(this->d, QStringLiteral("00002"), QStringLiteral("001235"), cteteste::dia(2026, 12, 14),
                               QStringLiteral("00004"));
        config::DefinirPastaTrabalho(pasta.path());
        coreteste::DefinirChave(ajustes, "BDados", QStringLiteral("CaminhoNfe"), pasta.filePath(QStringLiteral("nfe")));
        coreteste::DefinirChave(ajustes, "BDados", QStringLiteral("BibliotecaMDFe"), QStringLiteral("Teste"));
        coreteste::DefinirChave(ajustes, "BDados", QStringLiteral("LoteMDFE"), QStringLiteral("7"));
    }
    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // A manifest with one document and one route row.
    qlonglong manifesto(const Valores& marcas)
    {
        Valores c{{"Documento", "000321"}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                  {"Condutor", "JOAO DA SILVA"}, {"CPF", "12345678909"}};
        c.insert(marcas);
        const qlonglong m = mdfeteste::GravarCabecalho(this->d, c);
        this->inserir(QStringLiteral("MDFeDetalhe"), {{"MDFe", m}, {"Documento", "001234"},
                                                      {"Emissao", cteteste::dia(2026, 12, 14)}, {"Cliente", "00001"},
                                                      {"Bruto", 150.5}, {"TotalVenda", 106.0}});
        this->inserir(QStringLiteral("MDFePercurso"), {{"MDFe", m}, {"UF", "SP"}});
        return m;
    }
    // Everything stored of the manifest.
    QString retrato(qlonglong m)
    {
        QStringList r;
        for (const char* sql : {"SELECT Condutor, Protocolo, Encerrado, Cancelado, ChaveMDFe FROM MDFeCabecalho WHERE MDfe = ?",
                                "SELECT Documento FROM MDFeDetalhe WHERE MDFe = ? ORDER BY Chave",
                                "SELECT UF FROM MDFePercurso WHERE MDFe = ? ORDER BY Chave"}) {
            db::sql::Statement st = db::sql::exec(this->d, QLatin1String(sql), {m});
            while (st->next()) {
                QStringList l;
                for (int i = 0; i < st->record().count(); ++i) l << st->value(i).toString();
                r << l.join(u',');
            }
        }
        return r.join(u'|');
    }
    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<bibliotecamdfe::RoteiroMDFe> roteiro = std::make_shared<bibliotecamdfe::RoteiroMDFe>();
    bibliotecamdfe::RegistroRoteiroMDFe registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ManifestoFechado, bancoteste::Todos);

TYPED_TEST(ManifestoFechado, NenhumaEscritaNumManifestoEncerradoOuCancelado)
{
    struct Estado {
        const char* nome;
        Valores marcas;
        const char* recusa;   // for the closed states
    };
    const QList<Estado> estados = {
        {"não enviado", {}, nullptr},
        {"autorizado", {{"Protocolo", "941230000000777"}}, nullptr},
        {"encerrado", {{"Protocolo", "941230000000777"}, {"Encerrado", "T"}}, "MDFe já encerrado"},
        {"cancelado", {{"Protocolo", "941230000000777"}, {"Cancelado", "T"}}, "MDFe cancelado"},
        {"encerrado sem protocolo", {{"Encerrado", "T"}}, "MDFe já encerrado"},
        {"cancelado sem protocolo", {{"Cancelado", "T"}}, "MDFe cancelado"},
        // An empty protocol is no authorisation: the manifest is open as one not sent.
        {"protocolo vazio", {{"Protocolo", ""}}, nullptr},
    };
    using Escrita = std::function<void(qlonglong)>;
    struct Caminho {
        const char* nome;
        Escrita escrever;
    };
    const QList<Caminho> caminhos = {
        {"cabeçalho digitado na janela",
         [this](qlonglong m) {
             fiscal::TFMDFEletronico w(this->d);
             w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
             w.DBNavigator4->Clicar(ui::DBNavigator::Alterar);
             if (w.TMDFeCabecalho.state() != db::State::Edit) return;
             w.TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("OUTRO MOTORISTA"));
             w.DBNavigator5->Clicar(ui::DBNavigator::Gravar);
         }},
        {"cabeçalho gravado depois que outra estação o fechou",
         [this](qlonglong m) {
             // The window read the manifest open; its marks came afterwards.
             const QStringList marcas = {this->valor(QStringLiteral("SELECT Encerrado FROM MDFeCabecalho")).toString(),
                                         this->valor(QStringLiteral("SELECT Cancelado FROM MDFeCabecalho")).toString()};
             this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Encerrado = NULL, Cancelado = NULL"));
             fiscal::TFMDFEletronico w(this->d);
             w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
             w.DBNavigator4->Clicar(ui::DBNavigator::Alterar);
             this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Encerrado = ?, Cancelado = ?"),
                        {marcas[0].isEmpty() ? QVariant() : QVariant(marcas[0]),
                         marcas[1].isEmpty() ? QVariant() : QVariant(marcas[1])});
             w.TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("OUTRO MOTORISTA"));
             ui::ExecutarAcao([&] { w.TMDFeCabecalho.Post(); });
         }},
        {"excluir (botão)",
         [this](qlonglong m) {
             fiscal::TFMDFEletronico w(this->d);
             w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
             this->respostas.responder(ui::Botao::Sim);
             w.DBNavigator3->Clicar(ui::DBNavigator::Excluir);
         }},
        {"excluir (regra)", [this](qlonglong m) { ui::ExecutarAcao([&] { fiscal::ExcluirMDFe(this->d, m); }); }},
        {"adicionar conhecimento",
         [this](qlonglong m) {
             ui::ExecutarAcao([&] {
                 for (const fiscal::VendaMDFe& v : fiscal::VendasDisponiveis(this->d, QDate(2026, 12, 14)))
                     if (v.documento == u"001235") {
                         const QString r = fiscal::AdicionarVendaMDFe(this->d, m, v);
                         if (!r.isEmpty()) ui::ShowMessage(r);
                     }
             });
         }},
        {"percurso: incluir",
         [this](qlonglong m) {
             fiscal::TFMDFEletronico w(this->d);
             w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
             ui::ExecutarAcao([&] {
                 w.TMDFePercurso.Append();
                 w.TMDFePercurso.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("PR"));
                 w.TMDFePercurso.Post();
             });
         }},
        {"percurso: excluir",
         [this](qlonglong m) {
             fiscal::TFMDFEletronico w(this->d);
             w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
             ui::ExecutarAcao([&] { w.TMDFePercurso.Delete(); });
         }},
        {"registrar (emissão)",
         [this](qlonglong m) {
             auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
             fiscal::PedidoEmissaoMDFe p;
             p.mdfe = m;
             // The window showed it not sent (a manifest with a protocol only reprints).
             p.protocoloMostrado = QVariant();
             p.enderecoQRCode = config::Instalacao().EnderecoQRCodeMDFe;
             p.pasta = this->pasta.filePath(QStringLiteral("nfe"));
             p.certificado = QStringLiteral("CERTIFICADO A");
             p.ambiente = 1;
             p.produto = fiscal::ProdutoMDFeConfigurado();
             p.relogio = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); };
             ui::ExecutarAcao([&] {
                 const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, p);
                 for (const fiscal::AvisoFiscal& a : r.avisos) ui::ShowMessage(a.texto);
             });
         }},
    };
    QStringList tabela;
    QHash<QString, QString> desfecho;   // "path | state" -> what was written and said
    for (const Caminho& c : caminhos) {
        for (const Estado& e : estados) {
            SCOPED_TRACE(std::string(c.nome) + " / " + e.nome);
            this->exec(QStringLiteral("DELETE FROM MDFePercurso"));
            this->exec(QStringLiteral("DELETE FROM MDFeDetalhe"));
            this->exec(QStringLiteral("DELETE FROM MDFeCabecalho"));
            this->roteiro->chamadas.clear();
            this->respostas.limpar();
            const qlonglong m = this->manifesto(e.marcas);
            const QString antes = this->retrato(m);
            c.escrever(m);
            const QString depois = this->retrato(m);
            const bool escrito = depois != antes;
            tabela << QStringLiteral("%1 | %2 | %3 | %4")
                          .arg(QString::fromUtf8(c.nome), QString::fromUtf8(e.nome),
                               escrito ? QStringLiteral("escrito") : QStringLiteral("nada escrito"),
                               this->respostas.textos().join(u" / ").left(70));
            desfecho.insert(QString::fromUtf8(c.nome) + QStringLiteral(" | ") + QString::fromUtf8(e.nome),
                            (escrito ? QStringLiteral("escrito: ") : QStringLiteral("nada escrito: "))
                                + this->respostas.textos().join(u" / "));
            if (e.recusa) {
                EXPECT_FALSE(escrito) << depois.toStdString();
                // The window and the rules say which mark closes it (a
                // route row, read-only in the window, is refused as changed
                // by another user).
                // A route row (read-only in the window), a header posted after
                // another workstation closed it, an issue of one another
                // workstation issued: refused as changed by another user.
                const QString nome = QString::fromUtf8(c.nome);
                const bool outraEstacao = nome.startsWith(u"percurso") || nome.contains(u"outra estação")
                                          || (nome.startsWith(u"registrar") && e.marcas.contains(QStringLiteral("Protocolo")));
                const QString esperado = outraEstacao ? db::staleMessage() : QString::fromUtf8(e.recusa);
                EXPECT_TRUE(this->respostas.contem(esperado)) << this->respostas.textos().join(u" / ").toStdString();
                EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
            }
        }
    }
    // The rows of a manifest whose protocol is empty are written as those of
    // one never sent, and it is issued as one: the window that read no
    // protocol (NULL) matches the empty one stored.
    for (const Caminho& c : caminhos) {
        const QString nome = QString::fromUtf8(c.nome);
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(desfecho.value(nome + QStringLiteral(" | protocolo vazio")), desfecho.value(nome + QStringLiteral(" | não enviado")));
    }
    EXPECT_TRUE(desfecho.value(QStringLiteral("percurso: incluir | protocolo vazio")).startsWith(u"escrito"));
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

}

namespace ctenomanifesto {

// The manifest window on a closed manifest: "Alterar" says it is closed and
// the header stays as it was; an open one is typed into and saved.
TYPED_TEST(ManifestoFechado, JanelaNaoAlteraManifestoEncerrado)
{
    const qlonglong aberto = this->manifesto({});
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Documento = '000320' WHERE MDfe = ?"), {aberto});
    const qlonglong encerrado = this->manifesto({{"Protocolo", "941230000000777"}, {"Encerrado", "T"}});
    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), encerrado);
    w.DBNavigator4->Clicar(ui::DBNavigator::Alterar);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemMDFeEncerrado});
    EXPECT_EQ(w.TMDFeCabecalho.state(), db::State::Browse);
    janelateste::Foto(w, QStringLiteral("mdfe-encerrado-nao-altera"));

    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), aberto);
    w.DBNavigator4->Clicar(ui::DBNavigator::Alterar);
    ASSERT_EQ(w.TMDFeCabecalho.state(), db::State::Edit);
    w.Edit(QStringLiteral("Condutor"))->setFocus();
    w.Edit(QStringLiteral("Condutor"))->selectAll();
    janelateste::digitar(w.Edit(QStringLiteral("Condutor")), QStringLiteral("MARIA SOUZA"));
    w.DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Condutor FROM MDFeCabecalho WHERE MDfe = ?"), {aberto}).toString(),
              QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Condutor FROM MDFeCabecalho WHERE MDfe = ?"), {encerrado}).toString(),
              QStringLiteral("JOAO DA SILVA"));
}

}
