// A manifest sent to the authority and awaiting its answer takes no write
// until the answer is stored: every path that writes a manifest, its
// documents or its route, × every state a manifest goes through, on SQLite
// and Firebird; two workstations, one sending while the other writes; the
// issue that finds a manifest sent asks for its result first.
#include "CenarioMDFe.h"
#include "core/AjustesInstalacao.h"
#include "core/testsupport/AjustesTeste.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/EmissaoMDFe.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/EventosMDFe.h"
#include "fiscal/MDFe.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/URel_MDFEletronico.h"
#include "fiscal/XmlMDFe.h"
#include "platform/db/Schema.h"
#include "platform/fiscal/BibliotecaMDFe.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <iostream>

namespace manifestoenviado {

using bancoteste::Valores;

const QDateTime Momento(QDate(2026, 12, 14), QTime(9, 30, 15), QTimeZone(-3 * 3600));
const QString ProtocoloAutorizado = QStringLiteral("941230000000777");

// The scripted library with a step of another workstation run as a call
// starts, and calls that fail as calls (the component raises an error).
class BibliotecaComGancho : public bibliotecamdfe::IMdfeLibrary {
public:
    explicit BibliotecaComGancho(std::shared_ptr<bibliotecamdfe::RoteiroMDFe> r) : m_b(std::move(r)) {}
    std::function<void()> noSuplemento, noEnvio, naConsulta;   // each runs once
    bool envioFalha = false, consultaFalha = false;
    QStringList documentosEnviados;

    bibliotecamdfe::EnvioMDFe EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                                        const QString& documento) override
    {
        documentosEnviados << documento;
        rodar(noEnvio);
        if (envioFalha) throw fiscal::ErroFiscal(QStringLiteral("Falha na comunicação com o componente do MDF-e."));
        return m_b.EnviaMDFe(uf, certificado, versao, documento);
    }
    bibliotecamdfe::ConsultaMDFe BuscaMDFe(const QString& uf, int ambiente, const QString& certificado,
                                           const QString& versao, const QString& recibo,
                                           const QString& resultadoEnvio) override
    {
        rodar(naConsulta);
        if (consultaFalha) throw fiscal::ErroFiscal(QStringLiteral("Falha na comunicação com o componente do MDF-e."));
        return m_b.BuscaMDFe(uf, ambiente, certificado, versao, recibo, resultadoEnvio);
    }
    bibliotecamdfe::EventoMDFe CancelaMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                                 const QString& versao, const QString& chave, const QString& protocolo,
                                                 const QString& justificativa, const QString& dataHoraEvento) override
    {
        return m_b.CancelaMDFeEvento(uf, ambiente, certificado, versao, chave, protocolo, justificativa, dataHoraEvento);
    }
    bibliotecamdfe::EventoMDFe EncerraMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                                 const QString& versao, const QString& chave, const QString& protocolo,
                                                 const QString& data, const QString& cUF, const QString& cMun,
                                                 const QString& dataHoraEvento) override
    {
        return m_b.EncerraMDFeEvento(uf, ambiente, certificado, versao, chave, protocolo, data, cUF, cMun, dataHoraEvento);
    }
    bibliotecamdfe::CertificadoMDFe PegaCertificadoMDFe(const QString& nome) override { return m_b.PegaCertificadoMDFe(nome); }
    bibliotecamdfe::SuplementoMDFe infMDFeSupl(const QString& endereco, const QString& chave, int ambiente,
                                               const QString& certificado) override
    {
        rodar(noSuplemento);
        return m_b.infMDFeSupl(endereco, chave, ambiente, certificado);
    }

private:
    static void rodar(std::function<void()>& passo)
    {
        if (passo) std::exchange(passo, {})();
    }
    bibliotecamdfe::BibliotecaMDFeRoteirizada m_b;
};

template <class B>
class ManifestoEnviado : public coreteste::BancoAplicacao<B> {
protected:
    ManifestoEnviado()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasMDFe})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        mdfeteste::GravarEmpresaEClientes(this->d);
        mdfeteste::GravarVenda(this->d, QStringLiteral("00001"), QStringLiteral("001234"), mdfeteste::dia(2026, 12, 14),
                               QStringLiteral("00001"));
        mdfeteste::GravarVenda(this->d, QStringLiteral("00002"), QStringLiteral("001235"), mdfeteste::dia(2026, 12, 14),
                               QStringLiteral("00004"));
        config::DefinirPastaTrabalho(pasta.path());
        definir(QStringLiteral("CaminhoNfe"), pasta.filePath(QStringLiteral("nfe")));
        definir(QStringLiteral("BibliotecaMDFe"), QStringLiteral("Teste"));
        definir(QStringLiteral("Certificado"), QStringLiteral("CERTIFICADO A"));
        definir(QStringLiteral("LoteMDFE"), QStringLiteral("7"));
        definir(QStringLiteral("TipoCTe"), QStringLiteral("1"));
        QDir().mkpath(pasta.filePath(QStringLiteral("nfe")));
        roteiro->local.relogio = [] { return Momento.addSecs(5); };
        fiscal::DefinirCertificadoMDFeRetido({});
    }
    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    void definir(const QString& chave, const QString& valor) { coreteste::DefinirChave(ajustes, "BDados", chave, valor); }
    // What the issue wrote back to the ini file.
    QString config(const QString& chave) const
    {
        return IniFile(config::CaminhoArquivoIni()).ReadString(QStringLiteral("BDados"), chave, QStringLiteral("-"));
    }

    // A manifest of one document (001234, Campinas) with one route row.
    qlonglong manifesto(const QString& numero = QStringLiteral("000321"))
    {
        const qlonglong m = mdfeteste::GravarCabecalho(
            this->d, {{"Documento", numero}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                      {"Condutor", "JOAO DA SILVA"}, {"CPF", "12345678909"}, {"UF", "SP"}, {"IBGECidade", "3548500"}});
        this->inserir(QStringLiteral("MDFeDetalhe"), {{"MDFe", m}, {"Documento", "001234"},
                                                      {"Emissao", mdfeteste::dia(2026, 12, 14)}, {"Cliente", "00001"},
                                                      {"Bruto", 150.5}, {"TotalVenda", 106.0}});
        this->inserir(QStringLiteral("MDFePercurso"), {{"MDFe", m}, {"UF", "PR"}});
        return m;
    }
    QString chave(qlonglong m) { return fiscal::ChaveMDFe(fiscal::LerManifesto(this->d, m), Momento.date()).chave; }
    static bool declarada(const char* coluna)
    {
        return db::Schema::find(QStringLiteral("MDFeCabecalho"))->column(QLatin1String(coluna)) != nullptr;
    }
    // The header as the send leaves it while the answer is awaited: its key
    // kept, marked sent, and the receipt the authority gave.
    void marcarEnviado(qlonglong m)
    {
        const QString k = chave(m);
        this->exec(QStringLiteral("UPDATE MDFeCabecalho SET ChaveMDFe = ? WHERE MDfe = ?"), {k, m});
        if (declarada("Enviado"))
            this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Enviado = 'T', ReciboMDFe = ?, ResultadoEnvio = ?, "
                                      "DataHoraRecebido = ? WHERE MDfe = ?"),
                       {bibliotecamdfe::BibliotecaMDFeLocal::ReciboDe(k),
                        QStringLiteral("<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe versao=\"3.00\" "
                                       "Id=\"MDFe%1\"></infMDFe></MDFe>")
                            .arg(k),
                        QStringLiteral("14/12/2026 09:30:20"), m});
    }
    // Everything stored of the manifest.
    QString retrato(qlonglong m)
    {
        QStringList colunas = {"Condutor", "Protocolo", "DataHoraEmissao", "Encerrado", "Cancelado", "ChaveMDFe"};
        for (const char* c : {"Enviado", "ReciboMDFe", "DataHoraRecebido"})
            if (declarada(c)) colunas << QLatin1String(c);
        QStringList r;
        for (const QString& sql :
             {QStringLiteral("SELECT %1 FROM MDFeCabecalho WHERE MDfe = ?").arg(colunas.join(u',')),
              QStringLiteral("SELECT Documento FROM MDFeDetalhe WHERE MDFe = ? ORDER BY Chave"),
              QStringLiteral("SELECT UF FROM MDFePercurso WHERE MDFe = ? ORDER BY Chave")}) {
            db::sql::Statement st = db::sql::exec(this->d, sql, {m});
            while (st->next()) {
                QStringList l;
                for (int i = 0; i < st->record().count(); ++i) l << st->value(i).toString();
                r << l.join(u',');
            }
        }
        return r.join(u'|');
    }
    std::unique_ptr<fiscal::TFMDFEletronico> janela(qlonglong m, db::Database* banco = nullptr)
    {
        auto w = std::make_unique<fiscal::TFMDFEletronico>(banco ? *banco : this->d);
        w->TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
        w->Relogio = [] { return Momento; };
        w->Imprimir = [](fiscal::TFRel_MDFEletronico&, QString*) { return true; };
        return w;
    }
    fiscal::PedidoEmissaoMDFe pedido(qlonglong m, const QVariant& protocoloMostrado)
    {
        fiscal::PedidoEmissaoMDFe p;
        p.mdfe = m;
        p.protocoloMostrado = protocoloMostrado;
        p.pasta = pasta.filePath(QStringLiteral("nfe"));
        p.certificado = QStringLiteral("CERTIFICADO A");
        p.ambiente = 1;
        p.produto = fiscal::ProdutoMDFeConfigurado();
        p.enderecoQRCode = config::Instalacao().EnderecoQRCodeMDFe;
        p.relogio = [] { return Momento; };
        return p;
    }

    // The header's send marks: Enviado, ReciboMDFe, DataHoraRecebido,
    // DataHoraEmissao, Protocolo.
    QStringList marcas(qlonglong m)
    {
        db::sql::Statement st = db::sql::exec(
            this->d,
            QStringLiteral("SELECT Enviado, ReciboMDFe, DataHoraRecebido, DataHoraEmissao, Protocolo FROM MDFeCabecalho "
                           "WHERE MDfe = ?"),
            {m});
        QStringList r;
        if (st->next())
            for (int i = 0; i < 5; ++i) r << st->value(i).toString();
        return r;
    }
    QString documentoGravado(const QString& k) const
    {
        QFile f(pasta.filePath(QStringLiteral("nfe/MDFe/")) + k + QStringLiteral("-mdfe.xml"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<bibliotecamdfe::RoteiroMDFe> roteiro = std::make_shared<bibliotecamdfe::RoteiroMDFe>();
    bibliotecamdfe::RegistroRoteiroMDFe registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ManifestoEnviado, bancoteste::Todos);

// Every path that writes a manifest × every state, each outcome printed
// (PRADOMERIS_TABELAS) and held to what the state allows.
TYPED_TEST(ManifestoEnviado, CadaCaminhoEmCadaEstado)
{
    struct Estado {
        const char* nome;
        std::function<void(qlonglong)> aplicar;
    };
    const QList<Estado> estados = {
        {"aberto", [](qlonglong) {}},
        {"enviado", [this](qlonglong m) { this->marcarEnviado(m); }},
        {"autorizado",
         [this](qlonglong m) {
             this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = ? WHERE MDfe = ?"), {ProtocoloAutorizado, m});
         }},
        {"encerrado",
         [this](qlonglong m) {
             this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = ?, Encerrado = 'T' WHERE MDfe = ?"),
                        {ProtocoloAutorizado, m});
         }},
        {"cancelado",
         [this](qlonglong m) {
             this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = ?, Cancelado = 'T' WHERE MDfe = ?"),
                        {ProtocoloAutorizado, m});
         }},
    };
    struct Caminho {
        const char* nome;
        // Writes manifest m, whose state `aplicar` gives (before the window
        // reads it, or after, for a window read before another workstation's
        // step).
        std::function<void(qlonglong, const std::function<void(qlonglong)>&)> escrever;
    };
    using Aplicar = std::function<void(qlonglong)>;
    const QList<Caminho> caminhos = {
        {"cabeçalho digitado na janela",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             auto w = this->janela(m);
             w->DBNavigator4->Clicar(ui::DBNavigator::Alterar);
             if (w->TMDFeCabecalho.state() != db::State::Edit) return;
             w->TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("OUTRO MOTORISTA"));
             w->DBNavigator5->Clicar(ui::DBNavigator::Gravar);
         }},
        {"cabeçalho gravado numa janela lida antes",
         [this](qlonglong m, const Aplicar& aplicar) {
             auto w = this->janela(m);
             w->DBNavigator4->Clicar(ui::DBNavigator::Alterar);
             aplicar(m);
             w->TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("OUTRO MOTORISTA"));
             ui::ExecutarAcao([&] { w->TMDFeCabecalho.Post(); });
         }},
        {"excluir (botão)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             auto w = this->janela(m);
             this->respostas.responder(ui::Botao::Sim);
             w->DBNavigator3->Clicar(ui::DBNavigator::Excluir);
         }},
        {"excluir (regra)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             ui::ExecutarAcao([&] { fiscal::ExcluirMDFe(this->d, m); });
         }},
        {"adicionar conhecimento",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             ui::ExecutarAcao([&] {
                 for (const fiscal::VendaMDFe& v : fiscal::VendasDisponiveis(this->d, QDate(2026, 12, 14)))
                     if (v.documento == u"001235") {
                         const QString r = fiscal::AdicionarVendaMDFe(this->d, m, v);
                         if (!r.isEmpty()) ui::ShowMessage(r);
                     }
             });
         }},
        {"documento: excluir na janela",
         [this](qlonglong m, const Aplicar& aplicar) {
             auto w = this->janela(m);
             aplicar(m);
             ui::ExecutarAcao([&] { w->TMDFeDetalhe.Delete(); });
         }},
        {"percurso: incluir",
         [this](qlonglong m, const Aplicar& aplicar) {
             auto w = this->janela(m);
             aplicar(m);
             ui::ExecutarAcao([&] {
                 w->TMDFePercurso.Append();
                 w->TMDFePercurso.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SC"));
                 w->TMDFePercurso.Post();
             });
         }},
        {"percurso: excluir",
         [this](qlonglong m, const Aplicar& aplicar) {
             auto w = this->janela(m);
             aplicar(m);
             ui::ExecutarAcao([&] { w->TMDFePercurso.Delete(); });
         }},
        {"registrar (botão)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             auto w = this->janela(m);
             w->SBRegistrar->click();
         }},
        {"registrar (regra, protocolo lido)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             const QVariant lido = this->valor(QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {m});
             auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
             ui::ExecutarAcao([&] {
                 const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, this->pedido(m, lido));
                 for (const fiscal::AvisoFiscal& a : r.avisos) ui::ShowMessage(a.texto);
             });
         }},
        {"cancelar (botão)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             this->janela(m)->SBCancelar->click();
         }},
        {"encerrar (botão)",
         [this](qlonglong m, const Aplicar& aplicar) {
             aplicar(m);
             this->janela(m)->SBEncerrar->click();
         }},
    };
    const QString enviado = fiscal::MensagemMDFeEnviado;
    QStringList tabela;
    for (const Caminho& c : caminhos) {
        const QString caminho = QString::fromUtf8(c.nome);
        const bool registrar = caminho.startsWith(u"registrar");
        const bool evento = caminho.startsWith(u"cancelar") || caminho.startsWith(u"encerrar");
        for (const Estado& e : estados) {
            SCOPED_TRACE(std::string(c.nome) + " / " + e.nome);
            this->exec(QStringLiteral("DELETE FROM MDFePercurso"));
            this->exec(QStringLiteral("DELETE FROM MDFeDetalhe"));
            this->exec(QStringLiteral("DELETE FROM MDFeCabecalho"));
            this->roteiro->chamadas.clear();
            this->respostas.limpar();
            const qlonglong m = this->manifesto();
            const QString lote = this->config(QStringLiteral("LoteMDFE"));
            QString antes;
            c.escrever(m, [&](qlonglong x) {
                e.aplicar(x);
                antes = this->retrato(x);
            });
            const QString depois = this->retrato(m);
            tabela << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                          .arg(QString::fromUtf8(c.nome), QString::fromUtf8(e.nome),
                               depois == antes ? QStringLiteral("nada escrito") : QStringLiteral("escrito"),
                               this->roteiro->metodos().join(u' '), this->respostas.textos().join(u" / ").left(90));
            const QString estado = QString::fromUtf8(e.nome);
            if (estado == u"enviado") {
                if (registrar) {
                    // Asked for its answer by the stored receipt, nothing
                    // written or sent anew; the QR code for the DAMDFE.
                    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"BuscaMDFe", "infMDFeSupl"}));
                    EXPECT_EQ(this->respostas.textos(), QStringList());
                    EXPECT_EQ(this->valor(QStringLiteral("SELECT Protocolo FROM MDFeCabecalho")).toString(),
                              bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(this->chave(m)));
                    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Enviado FROM MDFeCabecalho")).isNull());
                    // The reception time the send returned is the issue's.
                    EXPECT_EQ(this->valor(QStringLiteral("SELECT DataHoraEmissao FROM MDFeCabecalho")).toString(),
                              QStringLiteral("14/12/2026 09:30:20"));
                    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), lote);
                } else {
                    EXPECT_EQ(depois, antes);
                    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
                    // A header typed in a window read before the send is
                    // found changed (the send kept its key there).
                    const QString esperado = caminho.contains(u"lida antes") ? db::staleMessage() : enviado;
                    EXPECT_EQ(this->respostas.textos().filter(esperado).size(), 1) << this->respostas.textos().join(u" / ").toStdString();
                    EXPECT_FALSE(this->respostas.contem(QStringLiteral("Deseja excluir")));
                }
            } else if (estado == u"aberto") {
                EXPECT_EQ(depois != antes, !evento);
            } else {
                // Authorised, closed, cancelled: a document stays on the
                // manifest, an issue is never sent again.
                if (caminho.startsWith(u"documento") || registrar) {
                    EXPECT_EQ(depois, antes);
                    EXPECT_FALSE(this->roteiro->metodos().contains(QStringLiteral("EnviaMDFe")));
                }
            }
        }
    }
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

// Each way a send ends, and what the header keeps: the mark goes with an
// answer stored (authorised, refused at the send or at the query) and with
// a send that failed as a call (nothing reached the authority); a query
// that failed as a call leaves the manifest sent with its receipt, and the
// next issue asks the authority with it before anything else.
TYPED_TEST(ManifestoEnviado, CadaDesfechoDoEnvio)
{
    using D = fiscal::DesfechoEmissaoMDFe;
    const QString recebido = QStringLiteral("14/12/2026 09:30:20");
    struct Caso {
        const char* nome;
        std::function<void(BibliotecaComGancho&, bibliotecamdfe::RoteiroMDFe&)> preparar;
        D desfecho;           // when the issue returns
        bool erro;            // it ends with the call's error instead
        bool enviado;         // the mark left
        bool recibo;          // the receipt and reception time left
        bool protocolo;
    };
    const Caso casos[] = {
        {"autorizado", [](auto&, auto&) {}, D::Autorizado, false, false, false, true},
        {"QR code", [](auto&, auto& r) { r.suplementos.push_back({.status = 6201}); }, D::Interrompido, false, false,
         false, false},
        {"envio recusado", [](auto&, auto& r) { r.envios.push_back({.status = 215, .mensagem = "Rejeição"}); },
         D::EnvioFalhou, false, false, false, false},
        {"consulta não aprovada", [](auto&, auto& r) { r.consultas.push_back({.status = 217}); }, D::NaoAprovado,
         false, false, false, false},
        {"envio falha como chamada", [](auto& b, auto&) { b.envioFalha = true; }, D::Recusado, true, false, false, false},
        {"consulta falha como chamada", [](auto& b, auto&) { b.consultaFalha = true; }, D::Recusado, true, true, true,
         false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto(QStringLiteral("00040%1").arg(++n));
        const QString k = this->chave(m);
        BibliotecaComGancho biblioteca(this->roteiro);
        c.preparar(biblioteca, *this->roteiro);
        this->roteiro->chamadas.clear();
        QString erro;
        fiscal::ResultadoEmissaoMDFe r;
        try {
            r = fiscal::EmitirMDFe(this->d, biblioteca, this->pedido(m, QVariant()));
        } catch (const ErroComMensagem& e) {
            erro = e.mensagem();
        }
        EXPECT_EQ(!erro.isEmpty(), c.erro) << erro.toStdString();
        if (!c.erro) {
            EXPECT_EQ(r.desfecho, c.desfecho);
        }
        const QStringList marcas = this->marcas(m);
        EXPECT_EQ(marcas[0], c.enviado ? u"T" : u"");
        EXPECT_EQ(marcas[1], c.recibo ? bibliotecamdfe::BibliotecaMDFeLocal::ReciboDe(k) : QString());
        EXPECT_EQ(marcas[2], c.recibo ? recebido : QString());
        // The reception time is the once authorised, and only then.
        EXPECT_EQ(marcas[3], c.protocolo ? recebido : QString());
        EXPECT_EQ(marcas[4].isEmpty(), !c.protocolo);
        // Open again: the header takes a change; sent: it does not.
        QString recusa;
        try {
            db::inTransaction(this->d, [&] { fiscal::ConferirManifestoAberto(this->d, m); });
        } catch (const ErroComMensagem& e) {
            recusa = e.mensagem();
        }
        EXPECT_EQ(recusa, c.enviado ? fiscal::MensagemMDFeEnviado : QString());
        if (!c.enviado) continue;

        // The next issue asks for the answer with what the send left, and
        // nothing is counted, written or sent anew.
        const QString lote = this->config(QStringLiteral("LoteMDFE"));
        this->roteiro->chamadas.clear();
        BibliotecaComGancho outra(this->roteiro);
        r = fiscal::EmitirMDFe(this->d, outra, this->pedido(m, QVariant()));
        EXPECT_EQ(r.desfecho, D::Autorizado);
        EXPECT_EQ(this->roteiro->metodos(), (QStringList{"BuscaMDFe", "infMDFeSupl"}));
        EXPECT_EQ(this->roteiro->chamadas[0].argumentos.mid(4, 1), QStringList{bibliotecamdfe::BibliotecaMDFeLocal::ReciboDe(k)});
        EXPECT_TRUE(this->roteiro->chamadas[0].argumentos[5].contains(QStringLiteral("Id=\"MDFe") + k));
        EXPECT_TRUE(outra.documentosEnviados.isEmpty());
        EXPECT_EQ(r.chave, k);
        EXPECT_FALSE(r.qrCode.isEmpty());
        EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), lote);
        EXPECT_EQ(this->marcas(m), (QStringList{"", "", "", recebido, bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k)}));
    }
}

// The program stopped while the send ran: the manifest is left sent with
// no receipt. "Registrar MDFe" sends the document kept under its key again,
// byte for byte, and stores the answer; nothing is counted or written anew.
TYPED_TEST(ManifestoEnviado, ParadoDuranteOEnvio)
{
    const qlonglong m = this->manifesto();
    const QString k = this->chave(m);
    BibliotecaComGancho biblioteca(this->roteiro);
    QStringList noEnvio;
    biblioteca.noEnvio = [&] { noEnvio = this->marcas(m); };
    biblioteca.envioFalha = true;
    EXPECT_THROW(fiscal::EmitirMDFe(this->d, biblioteca, this->pedido(m, QVariant())), fiscal::ErroFiscal);
    // While the call ran the header held the mark and no receipt.
    EXPECT_EQ(noEnvio, (QStringList{"T", "", "", "", ""}));
    // What a stop at that moment leaves (the failed call cleared it).
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Enviado = 'T' WHERE MDfe = ?"), {m});
    ASSERT_EQ(biblioteca.documentosEnviados.size(), 1);
    EXPECT_EQ(biblioteca.documentosEnviados[0], this->documentoGravado(k));

    const QString lote = this->config(QStringLiteral("LoteMDFE"));
    this->roteiro->chamadas.clear();
    auto w = this->janela(m);
    w->SBRegistrar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"EnviaMDFe", "BuscaMDFe", "infMDFeSupl"}));
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos[3], biblioteca.documentosEnviados[0]);
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), lote);
    EXPECT_EQ(this->marcas(m)[4], bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k));
    EXPECT_EQ(w->Edit(QStringLiteral("Protocolo"))->text(), bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k));
}

// Two workstations: A sends the manifest; while its send is out, B writes
// it on each path. B is refused, nothing of B's is written, and A's answer
// is stored on the manifest as A sent it. B pressing "Registrar MDFe" then
// asks for the same manifest's answer (the same document, never another),
// and A, answered after B stored it, is told.
TYPED_TEST(ManifestoEnviado, OutraEstacaoDuranteOEnvio)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    struct Caso {
        const char* nome;
        std::function<void(qlonglong)> passoDeB;
    };
    const QList<Caso> casos = {
        {"adiciona um conhecimento",
         [&](qlonglong m) {
             for (const fiscal::VendaMDFe& v : fiscal::VendasDisponiveis(*outra, QDate(2026, 12, 14)))
                 if (v.documento == u"001235") ui::ExecutarAcao([&] { ui::ShowMessage(fiscal::AdicionarVendaMDFe(*outra, m, v)); });
         }},
        {"retira um documento",
         [&](qlonglong m) {
             auto w = this->janela(m, outra.get());
             ui::ExecutarAcao([&] { w->TMDFeDetalhe.Delete(); });
         }},
        {"retira um estado do percurso",
         [&](qlonglong m) {
             auto w = this->janela(m, outra.get());
             ui::ExecutarAcao([&] { w->TMDFePercurso.Delete(); });
         }},
        {"inclui um estado no percurso",
         [&](qlonglong m) {
             auto w = this->janela(m, outra.get());
             ui::ExecutarAcao([&] {
                 w->TMDFePercurso.Append();
                 w->TMDFePercurso.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SC"));
                 w->TMDFePercurso.Post();
             });
         }},
        {"altera o cabeçalho",
         [&](qlonglong m) {
             auto w = this->janela(m, outra.get());
             w->DBNavigator4->Clicar(ui::DBNavigator::Alterar);
             if (w->TMDFeCabecalho.state() != db::State::Edit) return;
             w->TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("OUTRO MOTORISTA"));
             w->DBNavigator5->Clicar(ui::DBNavigator::Gravar);
         }},
        {"exclui o MDFe",
         [&](qlonglong m) {
             auto w = this->janela(m, outra.get());
             this->respostas.responder(ui::Botao::Sim);
             w->DBNavigator3->Clicar(ui::DBNavigator::Excluir);
         }},
        {"encerra o MDFe", [&](qlonglong m) { this->janela(m, outra.get())->SBEncerrar->click(); }},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto(QStringLiteral("00050%1").arg(++n));
        const QString antes = this->retrato(m);
        BibliotecaComGancho a(this->roteiro);
        QStringList textosDeB;
        a.noEnvio = [&] {
            this->respostas.limpar();
            c.passoDeB(m);
            textosDeB = this->respostas.textos();
        };
        const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, a, this->pedido(m, QVariant()));
        EXPECT_EQ(textosDeB, QStringList{fiscal::MensagemMDFeEnviado});
        EXPECT_EQ(r.desfecho, fiscal::DesfechoEmissaoMDFe::Autorizado);
        // What A sent is what is stored: one document, the route, the driver.
        const QString k = this->chave(m);
        EXPECT_EQ(this->retrato(m).section(u'|', 1), antes.section(u'|', 1));
        EXPECT_TRUE(this->retrato(m).startsWith(QStringLiteral("JOAO DA SILVA,") + bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k)));
        ASSERT_EQ(a.documentosEnviados.size(), 1);
        EXPECT_EQ(a.documentosEnviados[0].count(QStringLiteral("<infCTe>")), 1);
    }

    // B presses "Registrar MDFe" while A's send is out.
    const qlonglong m = this->manifesto(QStringLiteral("000599"));
    const QString k = this->chave(m);
    BibliotecaComGancho a(this->roteiro);
    a.noEnvio = [&] {
        this->respostas.limpar();
        this->roteiro->chamadas.clear();
        this->janela(m, outra.get())->SBRegistrar->click();
    };
    EXPECT_THROW(fiscal::EmitirMDFe(this->d, a, this->pedido(m, QVariant())), db::Stale);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    // B sent the document A wrote, byte for byte, and stored its answer once.
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"EnviaMDFe", "BuscaMDFe", "infMDFeSupl", "EnviaMDFe"}));
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos[3], a.documentosEnviados[0]);
    EXPECT_EQ(this->marcas(m), (QStringList{"", "", "", "14/12/2026 09:30:20", bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k)}));

    // A document added by B after A's document was written, before it went
    // out: A stops before the send, nothing sent; B's document stays.
    const qlonglong m2 = this->manifesto(QStringLiteral("000600"));
    BibliotecaComGancho a2(this->roteiro);
    a2.noSuplemento = [&] {
        for (const fiscal::VendaMDFe& v : fiscal::VendasDisponiveis(*outra, QDate(2026, 12, 14)))
            if (v.documento == u"001235") {
                EXPECT_EQ(fiscal::AdicionarVendaMDFe(*outra, m2, v), QString());
            }
    };
    EXPECT_THROW(fiscal::EmitirMDFe(this->d, a2, this->pedido(m2, QVariant())), db::Stale);
    EXPECT_TRUE(a2.documentosEnviados.isEmpty());
    EXPECT_EQ(this->marcas(m2), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM MDFeDetalhe WHERE MDFe = ?"), {m2}), 2);
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// No protocol is no protocol however it is stored or shown (NULL, empty,
// blanks): the issue goes on; a protocol stored meanwhile refuses it.
TYPED_TEST(ManifestoEnviado, ProtocoloVazioNaoEAutorizacao)
{
    const QVariant nulo;
    struct Caso {
        const char* nome;
        QVariant guardado, mostrado;
        bool emite;
    };
    const Caso casos[] = {
        {"nulo, lido nulo", nulo, nulo, true},
        {"vazio, lido nulo", QStringLiteral(""), nulo, true},
        {"nulo, lido vazio", nulo, QStringLiteral(""), true},
        {"brancos, lido vazio", QStringLiteral("   "), QStringLiteral(""), true},
        {"vazio, lido brancos", QStringLiteral(""), QStringLiteral("  "), true},
        {"autorizado por outra estação, lido nulo", ProtocoloAutorizado, nulo, false},
        {"autorizado por outra estação, lido vazio", ProtocoloAutorizado, QStringLiteral(""), false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto(QStringLiteral("00070%1").arg(++n));
        this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = ? WHERE MDfe = ?"), {c.guardado, m});
        this->roteiro->chamadas.clear();
        auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
        if (c.emite) {
            const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, this->pedido(m, c.mostrado));
            EXPECT_EQ(r.desfecho, fiscal::DesfechoEmissaoMDFe::Autorizado);
            EXPECT_EQ(this->marcas(m)[4], bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(this->chave(m)));
        } else {
            EXPECT_THROW(fiscal::EmitirMDFe(this->d, *biblioteca, this->pedido(m, c.mostrado)), db::Stale);
            EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
            EXPECT_EQ(this->marcas(m)[4], ProtocoloAutorizado);
        }
    }
}

// A database an older version made has no send columns: the start-up adds
// them, its manifests open as not sent, and they are issued.
TYPED_TEST(ManifestoEnviado, BancoDeVersaoAnteriorGanhaAsColunas)
{
    db::sql::dropCache(this->d.connectionName());
    for (const char* coluna : {"Enviado", "ReciboMDFe", "ResultadoEnvio", "DataHoraRecebido"})
        db::sql::execDirect(this->d, QStringLiteral("ALTER TABLE MDFeCabecalho DROP %1%2")
                                         .arg(TypeParam::tipo == db::Backend::SQLite ? QStringLiteral("COLUMN ") : QString(),
                                              QLatin1String(coluna)));
    db::sql::dropCache(this->d.connectionName());
    db::sql::execDirect(this->d, QStringLiteral("INSERT INTO MDFeCabecalho (Documento, PlacaPrincipal, TaraPrincipal, "
                                                "Condutor, CPF, UF, IBGECidade) VALUES ('000900', 'ABC1D23', 12500, "
                                                "'JOAO DA SILVA', '12345678909', 'SP', '3548500')"));
    const qlonglong m = this->valor(QStringLiteral("SELECT MAX(MDfe) FROM MDFeCabecalho")).toLongLong();
    this->inserir(QStringLiteral("MDFeDetalhe"), {{"MDFe", m}, {"Documento", "001234"}, {"Emissao", mdfeteste::dia(2026, 12, 14)},
                                                  {"Cliente", "00001"}, {"Bruto", 150.5}, {"TotalVenda", 106.0}});
    core::CriarTabelas(this->d);
    db::sql::dropCache(this->d.connectionName());
    EXPECT_EQ(this->marcas(m), (QStringList{"", "", "", "", ""}));
    auto w = this->janela(m);
    w->SBRegistrar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->marcas(m)[4], bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(this->chave(m)));
}

// The clerk at the manifest window of a manifest another workstation has
// sent: "Alterar", "Adicionar vendas" with Enter on a document, a state typed
// in the route, "Excluir", "Encerrar MDFe" are each refused and write
// nothing; "Registrar MDFe" asks for the answer and shows the protocol.
TYPED_TEST(ManifestoEnviado, JanelaDeUmManifestoEnviado)
{
    const qlonglong m = this->manifesto();
    this->marcarEnviado(m);
    const QString antes = this->retrato(m);
    auto w = this->janela(m);
    ASSERT_TRUE(janelateste::Abrir(*w));
    const QString enviado = fiscal::MensagemMDFeEnviado;

    w->DBNavigator4->Clicar(ui::DBNavigator::Alterar);
    EXPECT_EQ(w->TMDFeCabecalho.state(), db::State::Browse);
    EXPECT_EQ(this->respostas.textos(), QStringList{enviado});
    janelateste::Foto(*w, QStringLiteral("mdfe-enviado-nao-altera"));

    this->respostas.limpar();
    w->AbrirSeletor = [&](fiscal::TFMDFeVendas& p) {
        janelateste::Abrir(p);
        p.DTPData->setDate(QDate(2026, 12, 14));
        ASSERT_TRUE(p.QVendas.Locate(QStringLiteral("Documento"), QStringLiteral("001235")));
        p.DBGrid1->setFocus();
        janelateste::tecla(p.DBGrid1, Qt::Key_Return);
    };
    janelateste::tecla(w.get(), Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->respostas.textos(), QStringList{enviado});

    // The route is shown, not typed into.
    this->respostas.limpar();
    EXPECT_FALSE(w->DBGPercurso->Digitar(w->DBGPercurso->Modelo()->linhasGravadas(), 0, QStringLiteral("SC")));
    EXPECT_FALSE(w->DBGPercurso->Digitar(0, 0, QStringLiteral("SC")));

    this->respostas.responder(ui::Botao::Sim);
    w->DBNavigator3->Clicar(ui::DBNavigator::Excluir);
    w->SBEncerrar->click();
    w->SBCancelar->click();
    EXPECT_EQ(this->respostas.textos(), (QStringList{enviado, enviado, enviado}));
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->retrato(m), antes);

    this->respostas.limpar();
    w->SBRegistrar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"BuscaMDFe", "infMDFeSupl"}));
    EXPECT_EQ(w->Edit(QStringLiteral("Protocolo"))->text(), bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(this->chave(m)));
    janelateste::Foto(*w, QStringLiteral("mdfe-enviado-consultado"));
}

}

namespace manifestoenviado {

// Two workstations, one send: A's document is out when B presses
// "Registrar MDFe" on the manifest it finds sent with no receipt yet, and
// B's own attempt ends without an answer for A's document (B's send
// refused, B's query not approving it). A's send was received: its receipt
// is kept and its answer stored, and A's clerk is not told of a change.
// A receipt a send left is cleared only by the answer to that receipt.
TYPED_TEST(ManifestoEnviado, RecusaDeOutraEstacaoNaoLiberaOEnvio)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    struct Caso {
        const char* nome;
        std::function<void()> prepararB;
    };
    const QList<Caso> casos = {
        {"envio de B recusado", [this] { this->roteiro->envios.push_back({.status = 108, .mensagem = "Serviço paralisado"}); }},
        {"consulta de B não aprovada", [this] { this->roteiro->consultas.push_back({.status = 204, .retornoWS = "Duplicidade"}); }},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->roteiro->envios.clear();
        this->roteiro->consultas.clear();
        const qlonglong m = this->manifesto(QStringLiteral("00080%1").arg(++n));
        const QString k = this->chave(m);
        BibliotecaComGancho a(this->roteiro);
        a.noEnvio = [&] {
            c.prepararB();
            BibliotecaComGancho b(this->roteiro);
            const fiscal::ResultadoEmissaoMDFe rb = fiscal::EmitirMDFe(*outra, b, this->pedido(m, QVariant()));
            EXPECT_NE(rb.desfecho, fiscal::DesfechoEmissaoMDFe::Autorizado);
        };
        fiscal::ResultadoEmissaoMDFe r;
        QString erroA;
        try {
            r = fiscal::EmitirMDFe(this->d, a, this->pedido(m, QVariant()));
        } catch (const ErroComMensagem& e) {
            erroA = e.mensagem();
        }
        EXPECT_EQ(erroA, QString());
        EXPECT_EQ(r.desfecho, fiscal::DesfechoEmissaoMDFe::Autorizado);
        EXPECT_EQ(this->marcas(m), (QStringList{"", "", "", this->marcas(m).value(3),
                                                bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k)}));
        EXPECT_FALSE(this->marcas(m).value(3).isEmpty());
    }

    // The refusal of a send clears the mark only while no other send of
    // the document left its receipt, or the receipt is the refused one's.
    const qlonglong m = this->manifesto(QStringLiteral("000809"));
    const QString recibo = bibliotecamdfe::BibliotecaMDFeLocal::ReciboDe(this->chave(m));
    struct Liberacao {
        const char* nome;
        bool comRecibo;        // the manifest holds a send's receipt
        QString recusado;      // the receipt of the send whose answer was a refusal
        bool liberado;
    };
    const Liberacao liberacoes[] = {
        {"sem recibo, envio recusado", false, QString(), true},
        {"recibo de outro envio, envio recusado", true, QString(), false},
        {"recibo de outro envio, consulta de outro recibo", true, QStringLiteral("999999999999999"), false},
        {"consulta do próprio recibo não aprovada", true, recibo, true},
    };
    for (const Liberacao& l : liberacoes) {
        SCOPED_TRACE(l.nome);
        this->marcarEnviado(m);
        if (!l.comRecibo) this->exec(QStringLiteral("UPDATE MDFeCabecalho SET ReciboMDFe = NULL WHERE MDfe = ?"), {m});
        fiscal::LiberarEnvioMDFe(*outra, m, l.recusado);
        EXPECT_EQ(this->marcas(m).value(0), l.liberado ? u"" : u"T");
        EXPECT_EQ(this->marcas(m).value(1).isEmpty(), l.liberado || !l.comRecibo);
    }
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

}

namespace manifestoenviado {

// Two workstations type in the header of one open manifest, each after
// "Alterar": the first to save keeps what it typed; the second is told
// the manifest was changed by another user, writes nothing and then shows
// the first one's header. No typed value is lost unseen.
TYPED_TEST(ManifestoEnviado, DuasEstacoesAlteramOCabecalho)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    const qlonglong m = this->manifesto();
    auto a = this->janela(m);
    auto b = this->janela(m, outra.get());
    ASSERT_TRUE(janelateste::Abrir(*a));
    auto digitarEm = [](fiscal::TFMDFEletronico& w, const char* campo, const QString& texto) {
        w.DBNavigator4->Clicar(ui::DBNavigator::Alterar);
        ui::DBEdit* e = w.Edit(QLatin1String(campo));
        e->setFocus();
        e->selectAll();
        janelateste::digitar(e, texto);
        janelateste::tecla(e, Qt::Key_Tab);
    };
    digitarEm(*a, "Condutor", QStringLiteral("MARIA SOUZA"));
    digitarEm(*b, "PlacaPrincipal", QStringLiteral("XYZ9K88"));
    a->DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    b->DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Condutor FROM MDFeCabecalho WHERE MDfe = ?"), {m}).toString(),
              QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT PlacaPrincipal FROM MDFeCabecalho WHERE MDfe = ?"), {m}).toString(),
              QStringLiteral("ABC1D23"));
    // B reads it again and types its change over what A saved.
    EXPECT_EQ(b->TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).AsString(), QStringLiteral("MARIA SOUZA"));
    this->respostas.limpar();
    if (b->TMDFeCabecalho.state() != db::State::Browse) b->TMDFeCabecalho.Cancel();
    digitarEm(*b, "PlacaPrincipal", QStringLiteral("XYZ9K88"));
    b->DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Condutor || PlacaPrincipal FROM MDFeCabecalho WHERE MDfe = ?"), {m}).toString(),
              QStringLiteral("MARIA SOUZAXYZ9K88"));
    b.reset();
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

}

namespace manifestoenviado {

// "Registrar MDFe" ended by a call that fails as a call after the send had
// marked the manifest (the query) or after the answer had authorised it
// (the DAMDFE's QR code asked again): the clerk reads the call's error,
// and the window shows the manifest as it is now stored, so the next
// click goes on from there: a sent manifest is not taken into edit, an
// authorised one is printed again.
TYPED_TEST(ManifestoEnviado, JanelaDepoisDeUmaChamadaQueFalha)
{
    struct Caso {
        const char* nome;
        bool jaEnviado;   // found sent with its receipt
        std::function<void(BibliotecaComGancho&)> falhar;
        bool autorizado;  // the answer was stored before the failure
    };
    const auto erro = [] { throw fiscal::ErroFiscal(QStringLiteral("Falha na comunicação com o componente do MDF-e.")); };
    const QList<Caso> casos = {
        {"consulta falha depois do envio", false, [](BibliotecaComGancho& b) { b.consultaFalha = true; }, false},
        {"QR code falha depois da autorização", true, [erro](BibliotecaComGancho& b) { b.noSuplemento = erro; }, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto(QStringLiteral("00090%1").arg(++n));
        const QString k = this->chave(m);
        if (c.jaEnviado) this->marcarEnviado(m);
        const QString nome = QStringLiteral("Falha%1").arg(n);
        bibliotecamdfe::RegistrarBibliotecaMDFe(nome, [this, &c] {
            auto b = std::make_unique<BibliotecaComGancho>(this->roteiro);
            c.falhar(*b);
            return b;
        });
        this->definir(QStringLiteral("BibliotecaMDFe"), nome);
        auto w = this->janela(m);
        this->respostas.limpar();
        w->SBRegistrar->click();
        EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("Falha na comunicação com o componente do MDF-e.")});
        EXPECT_EQ(this->marcas(m).value(4).isEmpty(), !c.autorizado);
        EXPECT_EQ(w->TMDFeCabecalho.FieldByName(QStringLiteral("Enviado")).AsString(), c.autorizado ? u"" : u"T");
        EXPECT_EQ(w->Edit(QStringLiteral("Protocolo"))->text(),
                  c.autorizado ? bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k) : QString());
        this->respostas.limpar();
        if (c.autorizado) {
            w->SBRegistrar->click();
            EXPECT_EQ(this->respostas.textos().value(0), QStringLiteral("MDFe já emitido, será apenas impresso"));
        } else {
            w->DBNavigator4->Clicar(ui::DBNavigator::Alterar);
            EXPECT_EQ(w->TMDFeCabecalho.state(), db::State::Browse);
            EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemMDFeEnviado});
        }
        w.reset();
        bibliotecamdfe::RegistrarBibliotecaMDFe(nome, {});
        this->definir(QStringLiteral("BibliotecaMDFe"), QStringLiteral("Teste"));
    }
}

}

namespace manifestoenviado {

// The program stopped at each step of an issue, then "Registrar MDFe"
// pressed again on the same workstation or on another: each goes on from
// what the stopped one stored, and ends authorised with one protocol; only
// an issue stopped before the send counts a new batch.
TYPED_TEST(ManifestoEnviado, ParadoEmCadaPassoERegistradoDeNovo)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    struct Passo {
        const char* nome;
        std::function<void(BibliotecaComGancho&)> parar;   // the stopped issue's library
        bool marcaSemRecibo;   // a stop while the send ran: the mark, no receipt
        QStringList chamadas;  // what the next click asks
        bool novoLote;
    };
    const QList<Passo> passos = {
        {"antes do envio (QR code)", [this](BibliotecaComGancho&) { this->roteiro->suplementos.push_back({.status = 6201}); },
         false, {"infMDFeSupl", "EnviaMDFe", "BuscaMDFe"}, true},
        {"durante o envio", [](BibliotecaComGancho& b) { b.envioFalha = true; }, true,
         {"EnviaMDFe", "BuscaMDFe", "infMDFeSupl"}, false},
        {"durante a consulta", [](BibliotecaComGancho& b) { b.consultaFalha = true; }, false,
         {"BuscaMDFe", "infMDFeSupl"}, false},
        {"depois da autorização", [](BibliotecaComGancho&) {}, false, {"infMDFeSupl"}, false},
    };
    int n = 0;
    for (const Passo& p : passos)
        for (const bool naOutra : {false, true}) {
            SCOPED_TRACE(std::string(p.nome) + (naOutra ? " / outra estação" : " / mesma estação"));
            this->roteiro->suplementos.clear();
            const qlonglong m = this->manifesto(QStringLiteral("0009%1").arg(++n, 2, 10, QLatin1Char('0')));
            const QString k = this->chave(m);
            BibliotecaComGancho parada(this->roteiro);
            p.parar(parada);
            try {
                fiscal::EmitirMDFe(this->d, parada, this->pedido(m, QVariant()));
            } catch (const ErroComMensagem&) {
            }
            if (p.marcaSemRecibo) this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Enviado = 'T' WHERE MDfe = ?"), {m});
            const QString lote = this->config(QStringLiteral("LoteMDFE"));
            this->roteiro->chamadas.clear();
            this->respostas.limpar();
            auto w = this->janela(m, naOutra ? outra.get() : nullptr);
            w->SBRegistrar->click();
            EXPECT_EQ(this->roteiro->metodos(), p.chamadas);
            EXPECT_EQ(this->respostas.textos().filter(QStringLiteral("alterado")), QStringList());
            EXPECT_EQ(this->marcas(m).value(0), QString());
            EXPECT_EQ(this->marcas(m).value(4), bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k));
            EXPECT_EQ(w->TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString(),
                      bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k));
            EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")) != lote, p.novoLote);
        }
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

}
