/*
 * Builds a printed A4 list of the clients whose `Aniversario` falls within a period, in date
 * order. The constructor ties the query to the report through `m_fonte` and lays out the bands,
 * but neither binds the period nor opens the query: `:Inicio` and `:Final` need values before the
 * rows are read.
 */
#include "registrations/URel_Aniversariantes.h"

// BETWEEN includes both limits; clients with a null `Aniversario` are left out.
const QStringList TFRel_Aniversariantes::SQL = {
    QStringLiteral("SELECT Cad_clientes.Cliente, Cad_clientes.Nome, Cad_clientes.Aniversario, Cad_clientes.Tipo"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Cad_clientes.Aniversario BETWEEN :Inicio AND :Final"),
    QStringLiteral("ORDER BY Cad_clientes.Aniversario"),
};

TFRel_Aniversariantes::TFRel_Aniversariantes(db::Database& banco, const report::DadosEmpresa& empresa)
    : QAniversariantes(banco, SQL.join(u'\n')), m_fonte(QAniversariantes)
{
    title = QStringLiteral("Aniversariantes por período");
    QAniversariantes.SetFieldType(QStringLiteral("Aniversario"), db::FieldType::DateTime);
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_fonte);
    report::cabecalhoEmpresa(*this, empresa, title);

    // Read after setPage, since paper and margins determine it: 210 mm less two 10 mm margins
    // leaves 190.
    const double w = contentWidth();
    report::Band& colunas = columnHeader();
    colunas.height = 6;
    for (auto* t : {&colunas.label(0, 0.5, 20, 4.5, QStringLiteral("Cliente")),
                    &colunas.label(22, 0.5, 120, 4.5, QStringLiteral("Nome do cliente")),
                    &colunas.label(150, 0.5, 30, 4.5, QStringLiteral("Aniversário"))})
        t->font = report::fontePadrao(8, true);
    colunas.line(0, 5.5, w);

    // The x positions 0, 22 and 150 repeat those of the headings; move both together.
    detail().height = 4.5;
    detail().field(0, 0, 20, 4.5, QStringLiteral("Cliente"));
    detail().field(22, 0, 125, 4.5, QStringLiteral("Nome"));
    detail().field(150, 0, 30, 4.5, QStringLiteral("Aniversario"), QStringLiteral("dd/mm/yyyy"));

    report::Band& rodape = pageFooter();
    rodape.height = 6;
    rodape.line(0, 0.5, w);
    // Starting at w - 40 with width 40, the box ends exactly at the right margin.
    report::Text& pagina = rodape.system(w - 40, 1, 40, 4.5, report::SystemData::PageNumber, QStringLiteral("Página: "));
    pagina.alignment = Qt::AlignRight | Qt::AlignTop;
}
