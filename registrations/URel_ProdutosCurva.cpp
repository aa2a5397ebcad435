/*
 * Prints products under a line for each pair of group and letter, by way of two queries. QGrupos
 * gives the master rows, and as the report reaches each one, onMasterRow binds its group and
 * letter to QProdutos and reopens it. AbrirProdutosPorCurva runs the whole path: it asks the
 * letter, builds the report, opens the master query, prepares the pages and shows them. Abrir must
 * come before prepare, since the constructor only writes the SQL.
 */
#include "registrations/URel_ProdutosCurva.h"

#include "registrations/UConfCurva.h"
#include "registrations/URelatoriosEtiquetas.h"
#include "core/BancoDados.h"
#include "platform/ui/Mensagens.h"

#include <QGuiApplication>

namespace {

// The match is exact, so "a" or "Todas" is no letter and the constructor turns it into an empty
// m_curva, which means all letters.
bool letraValida(const QString& c) { return c == u"A" || c == u"B" || c == u"C"; }

// GROUP BY folds the joined product rows into one per group and letter: a group with three A
// products and two C products gives two rows. The :Curva parameter exists only when porLetra is
// true, and Abrir binds it under the same condition.
QStringList sqlGrupos(bool porLetra)
{
    return {
        QStringLiteral("SELECT Cad_Grupos.Grupo, Cad_Grupos.Descricao, Cad_Produtos.Curva"),
        QStringLiteral("FROM Cad_Grupos"),
        QStringLiteral("  INNER JOIN Cad_Produtos"),
        QStringLiteral("  ON Cad_Produtos.Grupo = Cad_Grupos.Grupo"),
        QStringLiteral("WHERE Cad_Produtos.Curva IS NOT NULL"),
        // A product the last curve left without a letter has an empty text.
        QStringLiteral("  AND Cad_Produtos.Curva <> ''"),
        porLetra ? QStringLiteral("  AND Cad_Produtos.Curva = :Curva") : QStringLiteral("  AND 1 = 1"),
        QStringLiteral("GROUP BY Cad_Grupos.Grupo, Cad_Grupos.Descricao, Cad_Produtos.Curva"),
        QStringLiteral("ORDER BY Cad_Grupos.Grupo, Cad_Produtos.Curva"),
    };
}

QString ordemProdutos(OrdemProdutosCurva o)
{
    switch (o) {
    case OrdemProdutosCurva::Descricao: return QStringLiteral("ORDER BY Descricao, Produto");
    case OrdemProdutosCurva::Produto: break;
    }
    return QStringLiteral("ORDER BY Produto");
}

}

// Blanks around the name and its case are ignored, but a list of fields such as
// "Descricao;Produto" is not a match and gives the code order.
OrdemProdutosCurva OrdemDoIndice(const QString& camposIndice)
{
    return camposIndice.trimmed().compare(QStringLiteral("Descricao"), Qt::CaseInsensitive) == 0
               ? OrdemProdutosCurva::Descricao
               : OrdemProdutosCurva::Produto;
}

TFRel_ProdutosCurva::TFRel_ProdutosCurva(db::Database& banco, const report::DadosEmpresa& empresa, const QString& curva,
                                         OrdemProdutosCurva ordem)
    : QGrupos(banco), QProdutos(banco), m_grupos(QGrupos), m_produtos(QProdutos),
      m_curva(letraValida(curva) ? curva : QString())
{
    title = QStringLiteral("Produtos por curva");
    QGrupos.SetSQL(sqlGrupos(!m_curva.isEmpty()).join(u'\n'));
    // Each group line lists the products of its own letter, so a group
    // with products of several letters lists each product once.
    QProdutos.SetSQL(QStringList{
        QStringLiteral("SELECT DISTINCT Produto, Descricao, Curva, Aplicacao, Grupo"),
        QStringLiteral("FROM Cad_Produtos"),
        QStringLiteral("WHERE Grupo = :Grupo"),
        QStringLiteral("  AND Curva = :Curva"),
        ordemProdutos(ordem),
    }.join(u'\n'));

    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_grupos);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();

    // These positions and widths are repeated in the product fields below, so a column has to be
    // moved in both places.
    report::Band& colunas = columnHeader();
    colunas.height = 6;
    for (auto* t : {&colunas.label(0, 0.5, 35, 4.5, QStringLiteral("Referência")),
                    &colunas.label(37, 0.5, 78, 4.5, QStringLiteral("Descrição do produto")),
                    &colunas.label(117, 0.5, 58, 4.5, QStringLiteral("Aplicação")),
                    &colunas.label(w - 12, 0.5, 12, 4.5, QStringLiteral("Curva"))})
        t->font = report::fontePadrao(8, true);
    colunas.line(0, 5.5, w);

    detail().height = 6;
    detail().label(0, 1, 12, 4.5, QStringLiteral("Grupo:")).font = report::fontePadrao(8, true);
    detail().field(13, 1, 120, 4.5, QStringLiteral("Descricao")).font = report::fontePadrao(8, true);

    report::SubDetail& produtos = addSubDetail(m_produtos);
    produtos.suppressMasterWhenEmpty = true;
    // The product query is closed before its parameters change, then opened again for the master
    // row that field() reads.
    produtos.onMasterRow = [this] {
        QProdutos.Close();
        QProdutos.ParamByName(QStringLiteral("Grupo"), field(QStringLiteral("Grupo")).toString());
        QProdutos.ParamByName(QStringLiteral("Curva"), field(QStringLiteral("Curva")).toString());
        QProdutos.Open();
    };
    produtos.detail.height = 4.5;
    const auto campo = [&](double x, double largura, const char* nome) {
        report::Text& t = produtos.detail.field(x, 0, largura, 4.5, QString::fromLatin1(nome));
        // Both queries have a Descricao and a Curva column, so the product fields name their own
        // source.
        t.source = &m_produtos;
        return &t;
    };
    campo(0, 35, "Produto");
    campo(37, 78, "Descricao");
    campo(117, 58, "Aplicacao");
    campo(w - 12, 12, "Curva")->alignment = Qt::AlignHCenter | Qt::AlignTop;
}

// Can be called again, as it closes first. QProdutos is not opened here, because its parameters
// are known only at each master row.
void TFRel_ProdutosCurva::Abrir()
{
    QGrupos.Close();
    if (!m_curva.isEmpty()) QGrupos.ParamByName(QStringLiteral("Curva"), m_curva);
    QGrupos.Open();
}

namespace registrations {

void AbrirProdutosPorCurva(QWidget* parent, OrdemProdutosCurva ordem)
{
    std::optional<QString> curva;
    {
        TFConfCurva dialogo(parent);
        dialogo.exec();
        curva = dialogo.Resultado();
    }
    // No value means that no report was asked for; a value that is not a letter still prints, with
    // all letters.
    if (!curva) return;
    ui::ExecutarAcao([&] {
        TFRel_ProdutosCurva r(bd::Bancos().Database1, core::DadosEmpresaRelatorio(bd::Bancos().Database4), *curva,
                              ordem);
        {
            // The inner block ends the wait cursor before the preview opens.
            ui::CursorEspera espera;
            r.Abrir();
            r.prepare();
        }
        r.preview(parent);
    });
}

}
