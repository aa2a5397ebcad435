// The NFS-e documents of a contract title checked byte for byte against
// files written by hand from the layouts' line tables: the general, Minas
// Gerais and Contagem RPS, the batches, and the São Paulo line; the general
// and Minas Gerais batches against the ABRASF schema.
#include "CenarioCTe.h"
#include "CenarioNFSe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/DocumentosNFSe.h"
#include "fiscal/ErroFiscal.h"
#include "platform/fiscal/BibliotecaNFSe.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"

#include <functional>
#include <gtest/gtest.h>

using fiscal::DadosNFSe;

namespace {

const QDate HojeNFSe(2026, 12, 14);

QByteArray esperadoNFSe(const char* nome) { return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/nfse/") + QLatin1String(nome)); }

struct CasoRps {
    const char* arquivo;
    std::function<void(DadosNFSe&)> ajustar;
};

}

TEST(DocumentosNFSe, RpsDeCadaForma)
{
    const CasoRps casos[] = {
        {"rps_geral.xml", [](DadosNFSe&) {}},
        {"rps_geral_recife_cpf.xml",
         [](DadosNFSe& d) {
             d.cidadeEmpresa = QStringLiteral("Recife");
             d.ibgeEmpresa = QStringLiteral("2611606");
             d.ufEmpresa = QStringLiteral("PE");
             d.tipoCliente = QStringLiteral("F");
             d.cgc = QStringLiteral("123.456.789-09");
             d.dsp.clear();
             d.simples = QStringLiteral("T");
             d.iss = 0;
         }},
        {"rps_geral_simples_taxa.xml", [](DadosNFSe& d) { d.simples = QStringLiteral("T"); }},
        {"rps_geral_sem_taxa.xml", [](DadosNFSe& d) { d.iss = 0; }},
        // A rate with a fraction is declared as registered, not cut to 0.02.
        {"rps_geral_taxa_fracionada.xml", [](DadosNFSe& d) { d.iss = 2.5; }},
        {"rps_mg.xml",
         [](DadosNFSe& d) {
             d.ufEmpresa = QStringLiteral("MG");
             d.cidadeEmpresa = QStringLiteral("Belo Horizonte");
             d.ibgeEmpresa = QStringLiteral("3106200");
             d.simples = QStringLiteral("T");
         }},
        {"rps_mg_taxa.xml",
         [](DadosNFSe& d) {
             d.ufEmpresa = QStringLiteral("MG");
             d.cidadeEmpresa = QStringLiteral("Belo Horizonte");
             d.ibgeEmpresa = QStringLiteral("3106200");
         }},
        {"rps_contagem.xml",
         [](DadosNFSe& d) {
             d.ufEmpresa = QStringLiteral("MG");
             d.cidadeEmpresa = QStringLiteral("Contagem");
             d.ibgeEmpresa = QStringLiteral("3118601");
             d.simples = QStringLiteral("T");
         }},
    };
    for (const CasoRps& c : casos) {
        DadosNFSe d = nfseteste::Dados();
        c.ajustar(d);
        EXPECT_EQ(fiscal::RpsXml(d, HojeNFSe), esperadoNFSe(c.arquivo)) << c.arquivo;
    }
}

TEST(DocumentosNFSe, MinasGeraisEmRecifeUsaSeisDigitosDoCliente)
{
    DadosNFSe d = nfseteste::Dados();
    d.ufEmpresa = QStringLiteral("MG");
    d.cidadeEmpresa = QStringLiteral("RECIFE");
    const QByteArray x = fiscal::RpsXml(d, HojeNFSe);
    EXPECT_TRUE(x.contains("<CodigoMunicipio>4106902</CodigoMunicipio>\r\n</Servico>")) << x.constData();
    EXPECT_TRUE(x.contains("<CodigoMunicipio>410690</CodigoMunicipio>\r\n<Uf>")) << x.constData();
}

TEST(DocumentosNFSe, LotesDeCadaForma)
{
    DadosNFSe d = nfseteste::Dados();
    const QString rps = QStringLiteral("<Rps>RPS</Rps>");
    EXPECT_EQ(fiscal::LoteRpsXml(d, 42, rps), esperadoNFSe("lote_geral.xml"));
    d.ufEmpresa = QStringLiteral("MG");
    EXPECT_EQ(fiscal::LoteRpsXml(d, 42, rps), esperadoNFSe("lote_mg.xml"));
    d.cidadeEmpresa = QStringLiteral("Contagem");
    EXPECT_EQ(fiscal::LoteRpsXml(d, 42, rps), esperadoNFSe("lote_contagem.xml"));
    EXPECT_FALSE(fiscal::LoteRpsXml(d, 42, rps).contains('\n'));
}

// The signed batch of every XML form, as the program writes it, against the
// ABRASF schema. The copy kept with the tests is a municipality's and
// declares its namespace with one slash; each form is checked against that
// copy declaring the namespace the form writes (none for "Contagem"), so
// the document itself is validated unchanged.
TEST(DocumentosNFSe, LotesAssinadosValidamNoEsquema)
{
    const auto formaMG = [](DadosNFSe& d) {
        d.ufEmpresa = QStringLiteral("MG");
        d.cidadeEmpresa = QStringLiteral("Belo Horizonte");
        d.ibgeEmpresa = QStringLiteral("3106200");
    };
    const auto formaContagem = [](DadosNFSe& d) {
        d.ufEmpresa = QStringLiteral("MG");
        d.cidadeEmpresa = QStringLiteral("Contagem");
        d.ibgeEmpresa = QStringLiteral("3118601");
        d.simples = QStringLiteral("T");
    };
    const struct {
        const char* forma;
        std::function<void(DadosNFSe&)> ajustar;
        QString namespaceEscrito;
        QString elementoAssinado, atributoAssinado;   // as the issue asks for the signatures
    } formas[] = {
        {"geral", [](DadosNFSe&) {}, QStringLiteral("http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"), QStringLiteral("InfRps"), QStringLiteral("Id")},
        {"MG", formaMG, QStringLiteral("http://www.abrasf.org.br/nfse.xsd"), QStringLiteral("InfRps"), QStringLiteral("Id")},
        {"Contagem", formaContagem, QString(), QString(), QString()},
    };
    for (const auto& f : formas)
    for (const double iss : {5.0, 2.5, 3.1234}) {
        SCOPED_TRACE(std::string(f.forma) + " " + std::to_string(iss));
        DadosNFSe d = nfseteste::Dados();
        d.iss = iss;
        f.ajustar(d);
        bibliotecanfse::BibliotecaNFSeLocal lib;
        const auto rps = lib.AssinaXML(QString::fromUtf8(fiscal::RpsXml(d, HojeNFSe)), f.elementoAssinado,
                                       f.atributoAssinado, QStringLiteral("CERT"));
        ASSERT_EQ(rps.status, bibliotecanfse::Assinado);
        const auto lote = lib.AssinaXML(QString::fromUtf8(fiscal::LoteRpsXml(d, 42, rps.xmlAssinado)),
                                        f.elementoAssinado.isEmpty() ? QString() : QStringLiteral("LoteRps"),
                                        f.atributoAssinado, QStringLiteral("CERT"));
        ASSERT_EQ(lote.status, bibliotecanfse::Assinado);
        if (!f.elementoAssinado.isEmpty()) {
            EXPECT_TRUE(lote.xmlAssinado.contains(QStringLiteral("<Reference URI=\"#rps_000124\">")));
        }
        EXPECT_EQ(nfseteste::ValidarLote(lote.xmlAssinado.toUtf8(), f.namespaceEscrito), QString());
    }
}

TEST(DocumentosNFSe, LinhaDeSaoPaulo)
{
    DadosNFSe d = nfseteste::Dados();
    d.ufEmpresa = QStringLiteral("SP");
    d.cidade = QStringLiteral("SÃO PAULO");
    EXPECT_EQ(fiscal::LinhaRpsSaoPaulo(d, HojeNFSe), esperadoNFSe("rps_sp_capital.txt"));

    // Mixed case is not the capital; 5 % on 0,29 in cents rounds to 29.
    d.cidade = QStringLiteral("São Paulo");
    d.valor = Currency::fromCents(29);
    EXPECT_EQ(fiscal::LinhaRpsSaoPaulo(d, HojeNFSe), esperadoNFSe("rps_sp_misto_029.txt"));

    // Long texts are cut: the line keeps its width, a line break becomes a blank.
    d.cgc = QString(20, u'9');
    d.uf = QStringLiteral("PRX");
    d.cep = QStringLiteral("80010-000-000");
    d.descricaoServico = QStringLiteral("linha 1\r\nlinha 2") + QString(2100, u'x');
    d.tipoCliente = QStringLiteral("F");
    const QByteArray l = fiscal::LinhaRpsSaoPaulo(d, HojeNFSe);
    EXPECT_EQ(l.size(), fiscal::TamanhoLinhaRpsSaoPaulo + 2);
    EXPECT_EQ(l.mid(158, 1), "1");
    EXPECT_EQ(l.mid(159, 14), QByteArray(14, '9'));
    EXPECT_EQ(l.mid(490, 9), "linha 1  ");
    EXPECT_TRUE(l.endsWith("xxx\r\n"));
}

// The rate field carries the registered rate with four implied decimals, so
// 2,5 % is not written as 2 %.
TEST(DocumentosNFSe, AliquotaDaLinhaDeSaoPaulo)
{
    const struct {
        double iss;
        const char* campo;
    } casos[] = {{5, "00500"}, {2.5, "00250"}, {2.9, "00290"}, {0.75, "00075"}, {3.1234, "00312"}, {0, "00000"}};
    for (const auto& c : casos) {
        DadosNFSe d = nfseteste::Dados();
        d.ufEmpresa = QStringLiteral("SP");
        d.iss = c.iss;
        const QByteArray l = fiscal::LinhaRpsSaoPaulo(d, HojeNFSe);
        EXPECT_EQ(l.mid(152, 5), QByteArray(c.campo)) << c.iss;
        EXPECT_EQ(l.size(), fiscal::TamanhoLinhaRpsSaoPaulo + 2) << c.iss;
    }
}

TEST(DocumentosNFSe, NumeroQueNaoCabeERecusadoComONomeDoCampo)
{
    DadosNFSe d = nfseteste::Dados();
    d.ufEmpresa = QStringLiteral("SP");
    // 10^16 cents: no amount is made so large; a stored one is refused
    // by name before the line is written.
    EXPECT_THROW(Currency::fromInt(100000000000000LL), ValorForaDoLimite);
    d.valor = Currency::fromRaw(1000000000000000000LL);
    try {
        fiscal::LinhaRpsSaoPaulo(d, HojeNFSe);
        FAIL() << "aceitou";
    } catch (const fiscal::ErroFiscal& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Valor dos serviços"))) << e.mensagem().toStdString();
    }
}

TEST(DocumentosNFSe, ValoresDoServico)
{
    const struct {
        int64_t centavos;
        double iss;
        int64_t issCentavos;
        const char* aliquota;
    } casos[] = {
        {29, 5, 1, "0.05"},              // 0,0145 to the cent
        {100000, 2.5, 2500, "0.025"},    // the rate as registered, not 0.02
        {10001, 2.5, 250, "0.025"},      // 2,500250; the rate is not worked back from it
        {30, 5, 2, "0.05"},              // 0,015: a half cent goes up
        {3333, 3.3333, 111, "0.0333"},   // four places of rate
        {0, 5, 0, "0"},                  // no total, no rate
    };
    for (const auto& c : casos) {
        DadosNFSe d = nfseteste::Dados();
        d.valor = Currency::fromCents(c.centavos);
        d.iss = c.iss;
        const fiscal::ValoresNFSe v = fiscal::ValoresServicoNFSe(d);
        EXPECT_EQ(v.valorIss, Currency::fromCents(c.issCentavos)) << c.centavos << " " << c.iss;
        EXPECT_EQ(v.aliquota.toString(0, 6), QString::fromLatin1(c.aliquota)) << c.centavos << " " << c.iss;
    }
}

template <class B>
class LeituraNFSe : public coreteste::BancoAplicacao<B> {
protected:
    LeituraNFSe() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}
};
TYPED_TEST_SUITE(LeituraNFSe, bancoteste::Todos);

// The title with its client's billing columns, its service and the company read from the tables.
TYPED_TEST(LeituraNFSe, TituloClienteServicoEEmpresa)
{
    const qint64 chave2 = nfseteste::GravarCenario(this->d, {}, {}, {}, {{"NFSe", "000124"}});
    const DadosNFSe d = fiscal::LerDadosNFSe(this->d, chave2);
    EXPECT_EQ(fiscal::RpsXml(d, HojeNFSe), esperadoNFSe("rps_geral.xml"));
    EXPECT_EQ(d.valor, Currency::fromInt(1000));
    EXPECT_EQ(d.emailEmpresa, QStringLiteral("fiscal@aguia.com.br"));
    EXPECT_THROW(fiscal::LerDadosNFSe(this->d, chave2 + 99), fiscal::ErroFiscal);
}
