// Pictures of what this part of the registrations shows, for a person to
// look at: written only when PRADOMERIS_FOTOS names a folder.
#include "BancoCadastros.h"
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/ListagensCadastros.h"
#include "registrations/UPar_Cadastros.h"
#include "platform/db/Table.h"

#include <QComboBox>

using namespace registrations;

namespace {

// Draws windows and first pages of listings from made-up registrations and saves them as PNG
// files. Nothing is compared; the test only has to get through the drawing.
class FotosListagens : public BancoCadastros {
protected:
    void SetUp() override
    {
        pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
        // Returns before the base SetUp, so an ordinary run doesn't prepare a database for
        // pictures nobody asked for.
        if (pasta.isEmpty()) GTEST_SKIP() << "PRADOMERIS_FOTOS não definido";
        BancoCadastros::SetUp();
        etiquetas_teste::InserirEmpresa(d);
    }
    // Saves page 0 only; later pages of a long listing are not pictured.
    void pagina(report::Report& r, const QString& nome) { r.renderPage(0, 96).save(pasta + u'/' + nome); }
    QString pasta;
};

TEST_F(FotosListagens, JanelasEPaginas)
{
    inserir(QStringLiteral("Cad_GruposClientes"), {{"Grupo", "01"}, {"Descricao", "ATACADO"}});
    inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "0012"}, {"Nome", "CARLOS"}});
    // Codes run from 00001 to 00012. Odd ones are in CUIABÁ and even ones in SINOP, every third is
    // in JARDIM, and 00005 and 00010 are blocked, so the groups of the listing vary.
    for (int i = 1; i <= 12; ++i)
        inserir(QStringLiteral("Cad_Clientes"),
                {{"Cliente", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                 {"Nome", QStringLiteral("CLIENTE %1 TRANSPORTES LTDA").arg(i)}, {"Cidade", i % 2 ? "CUIABÁ" : "SINOP"},
                 {"Bairro", i % 3 ? "CENTRO" : "JARDIM"}, {"UF", "MT"}, {"Fone", "(65) 3322-1100"}, {"Contato", "JOÃO"},
                 {"Bloqueio", i % 5 ? "F" : "T"}, {"CCorrente", "F"}, {"Limite", 1000.0}, {"Vendedor", "0012"}});
    TFPar_ClientesCidadeBairro w(d);
    w.show();
    // Lets the window be laid out and painted before it is grabbed.
    QApplication::processEvents();
    w.grab().save(pasta + QStringLiteral("/27-par-clientes-cidade-bairro.png"));
    // Declared before the window that uses it, so it is destroyed after it.
    db::Table clientes(d, QStringLiteral("Cad_Clientes"));
    clientes.Open();
    TFPar_CadClientes c(d, clientes);
    c.show();
    QApplication::processEvents();
    c.grab().save(pasta + QStringLiteral("/27-par-cad-clientes.png"));

    EscolhaCidadeBairro e;
    pagina(*ListagemClientesCidadeBairro(d, etiquetas_teste::Empresa(), e), QStringLiteral("27-rel-cidade-bairro.png"));
    e.completo = true;
    pagina(*ListagemClientesCidadeBairro(d, etiquetas_teste::Empresa(), e), QStringLiteral("27-rel-cidade-bairro-completo.png"));
    // Amounts of 700, 1400, 2100 and 2800 against a limit of 1000: client 00001 stays under it and
    // the other three pass it. All fall due in early January, before the listing's date.
    for (int i = 1; i <= 4; ++i)
        inserir(QStringLiteral("CAReceber"), {{"Cliente", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                                              {"Valor", 700.0 * i}, {"Vencimento", QDate(2026, 1, i)}, {"Cancelado", "F"}});
    // A fixed date keeps the picture the same whatever day the test runs.
    pagina(*ListagemClientesBloqueados(d, etiquetas_teste::Empresa(), QDate(2026, 3, 1)), QStringLiteral("27-rel-bloqueados.png"));
    pagina(*ListagemClientesCompleto(d, etiquetas_teste::Empresa(), QStringLiteral("Nome")), QStringLiteral("27-rel-clientes-completo.png"));
}

}
