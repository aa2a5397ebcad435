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

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace manifestoenviado {

using bancoteste::Valores;

const QDateTime Momento(QDate(2026, 12, 14), QTime(9, 30, 15), QTimeZone(-3 * 3600));
const QString ProtocoloAutorizado = QStringLiteral("941230000000777");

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
                                      "DataHoraEmissao = ? WHERE MDfe = ?"),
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
        for (const char* c : {"Enviado", "ReciboMDFe"})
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

}
