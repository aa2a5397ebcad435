/*
 * Edits the freight rate tables in three windows: one binds edit controls to the company row, the
 * other two hand a table and a configuration to the shared small-register window.
 * AbrirTaxasPorPeso() first turns a city into its place code, and that code then serves both as
 * the filter of the routes and as the default origin of a new one. The register tables are
 * declared before any of them is constructed here.
 */
#include "registrations/UOrvalis.h"

#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"
#include "registrations/TabelasCadastros.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>

namespace registrations {

// Only the bound city is converted, so "Santos" is looked up as "SANTOS". If several places match,
// the first row returned gives the code.
std::optional<QString> OrigemPorCidade(db::Database& banco, const QString& cidadeRemetente)
{
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Codigo FROM Orvalis_OrigemDestino WHERE Descricao = ?"),
                                          {cidadeRemetente.toUpper()});
    if (st->next()) return st->value(0).toString();
    // A false next() can mean a failed fetch as well as no row, so the statement is checked before
    // the city is reported as absent.
    db::sql::checkFetch(*st);
    return std::nullopt;
}

QString MensagemOrigemNaoCadastrada(const QString& cidadeRemetente)
{
    return QStringLiteral("Cidade de origem \"") + cidadeRemetente.toUpper()
        + QStringLiteral("\"  não cadastrada , favor clicar com botão direito do mouse e escolher a opção \"Orvalis "
                         "Origem/Destino\" para cadastrar a cidade de origem.");
}

void AbrirTaxasPorPeso(db::Database& banco, const QString& cidadeRemetente, QWidget* pai)
{
    std::optional<QString> origem;
    // A failure in the declaration or the lookup ends the call here, so the message below appears
    // only when the lookup ran and found no place.
    if (!ui::ExecutarAcao([&] {
        DeclararTabelasCadastros();
        origem = OrigemPorCidade(banco, cidadeRemetente);
    })) return;
    if (!origem) {
        ui::ShowMessage(MensagemOrigemNaoCadastrada(cidadeRemetente));
        return;
    }
    // The code was found in `banco`, so the window must read its routes from the same database.
    TFOrvalisCadDestinoTaxas w(*origem, pai, &banco);
    w.exec();
}

}

// ---- company rates

TFOrvalisTaxas::TFOrvalisTaxas(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FOrvalisTaxas"));
    setWindowTitle(QStringLiteral("Taxas"));
    setModal(true);
    m_empresa = std::make_unique<db::Table>(DataModule1->Ravavozov, QStringLiteral("Cad_Empresa"));
    ui::ExecutarAcao([&] {
        m_empresa->Open();
    });
    m_fonte = new ui::FonteDados(m_empresa.get(), true, this);
    auto* l = new QFormLayout(this);
    const struct {
        const char* campo;
        const char* rotulo;
    } campos[] = {{"CodIATA", "Código IATA"},
                  {"TaxaMinima", "Taxa Mínima"},
                  {"TaxaRedespacho", "Taxa Redespacho"},
                  {"TaxaMetropolitana", "Taxa Coleta Metropolitana"},
                  {"TaxaCapital", "Taxa Coleta Capital"},
                  {"TaxaInterior", "Taxa Coleta Interior"}};
    // Each control is named after its field, such as "DBETaxaMinima". The captions hold accented
    // letters and are therefore read as UTF-8, while the field names are plain ASCII.
    for (const auto& c : campos) {
        auto* e = new ui::DBEdit(m_fonte, QString::fromLatin1(c.campo), this);
        e->setObjectName(QStringLiteral("DBE") + QString::fromLatin1(c.campo));
        l->addRow(QString::fromUtf8(c.rotulo), e);
    }
    resize(320, 200);
}

// The source is a child of the dialog, and Qt deletes children in the base destructor, after the
// member m_empresa is already gone. Deleting it by hand reverses that order.
TFOrvalisTaxas::~TFOrvalisTaxas()
{
    delete m_fonte;   // the controls' source goes before its table
    m_fonte = nullptr;
}

// Posting does not depend on `r`, so cancelling also saves a pending edit. When Post or Close
// fails, QDialog::done() is not reached and the window stays open.
void TFOrvalisTaxas::done(int r)
{
    // A typed rate is kept when the window closes.
    if (!ui::ExecutarAcao([&] {
        if (m_empresa->state() == db::State::Edit || m_empresa->state() == db::State::Insert) m_empresa->Post();
        m_empresa->Close();
    })) return;
    QDialog::done(r);
}

// ---- places and rates by weight

namespace {

// The field name doubles as the column heading.
ui::ColunaEdicao colunaOrvalis(const char* campo, int largura = 70)
{
    return {QString::fromLatin1(campo), QString::fromLatin1(campo), largura};
}

std::unique_ptr<db::Dataset> tabelaOrvalis(const char* nome, db::Database* banco = nullptr)
{
    registrations::DeclararTabelasCadastros();
    return std::make_unique<db::Table>(banco ? *banco : DataModule1->Ravavozov, QString::fromLatin1(nome));
}

ConfiguracaoCadastroPequeno cfgOrigemDestino()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FOrvalisCadOrigemDestino");
    c.titulo = QStringLiteral("Cadastro de Origem e destinos");
    c.colunas = {colunaOrvalis("Codigo"), colunaOrvalis("Sigla"), colunaOrvalis("Descricao", 280)};
    c.fim = ConfiguracaoCadastroPequeno::NovaLinha;
    c.colunaVolta = QStringLiteral("Codigo");
    c.abreFecha = true;
    return c;
}

// The filter and the new-record default must use the same origin, or a new route would fall
// outside the listed rows. The handler captures the code by value because it outlives this call.
std::unique_ptr<db::Dataset> rotasDaOrigem(const QString& origem, db::Database* banco)
{
    auto t = tabelaOrvalis("Orvalis_TaxaPeso", banco);
    t->SetFilter({db::Condition{QStringLiteral("OrigemCod"), db::Op::Eq, origem}});
    // A new route belongs to the origin the window lists.
    t->OnNewRecord = [origem](db::Dataset& ds) { ds.FieldByName(QStringLiteral("OrigemCod")).SetAsString(origem); };
    return t;
}

ConfiguracaoCadastroPequeno cfgTaxasPeso()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FOrvalisCadDestinoTaxas");
    c.titulo = QStringLiteral("Taxas por peso");
    // The comparison goes through QByteArray to compare text rather than pointers. One column of
    // 160 and nine of 80 add up to 880, which fits the width of 980 set below.
    for (const char* campo : {"OrigemCod", "DestCod", "DestNome", "TaxaMinima", "PesoMinimo", "Peso25", "Peso50",
                              "Peso300", "Peso1000", "PesoAcima1000"})
        c.colunas << colunaOrvalis(campo, QByteArray(campo) == "DestNome" ? 160 : 80);
    c.fim = ConfiguracaoCadastroPequeno::NovaLinha;
    c.colunaVolta = QStringLiteral("OrigemCod");
    c.largura = 980;
    return c;
}

}

TFOrvalisCadOrigemDestino::TFOrvalisCadOrigemDestino(QWidget* pai)
    : JanelaCadastroPequeno(tabelaOrvalis("Orvalis_OrigemDestino"), cfgOrigemDestino(), pai)
{
    // The base constructor has already run with the table's earlier order, so the model is
    // reloaded after the index changes.
    Dados().SetIndexFieldNames(QStringLiteral("Codigo;Sigla"));
    Modelo->recarregar();
}

TFOrvalisCadDestinoTaxas::TFOrvalisCadDestinoTaxas(const QString& origemCod, QWidget* pai, db::Database* banco)
    : JanelaCadastroPequeno(rotasDaOrigem(origemCod, banco), cfgTaxasPeso(), pai)
{
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Dados().First();
    Seguir();
}
