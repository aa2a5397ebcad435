/*
 * Builds the position reports of clients and suppliers on one common layout. The lists are first
 * merged into a single source whose leading field is the list's caption; the base class groups on
 * that field, prints the rows with a sum for each group and closes with the grand total. The
 * derived classes add only a title, some switches and their columns, while period, party and
 * average delay arrive in the header given by the caller.
 */
#include "finance/URelPosicao.h"

#include "platform/format/Formato.h"

namespace finance {

using report::fontePadrao;

namespace {
constexpr double kAlturaPosicao = 80;
const char* const kDataPos = "dd/mm/yyyy";
const char* const kValorPos = "#,##0.00";
}

// Copies the rows list after list, which keeps rows of one caption together for the grouping. The
// field names come from the first list and values are read by name, so the others need the same
// fields but not the same order. Lists of 2 and 3 rows give 5 rows; a list without rows adds
// nothing and so gets no group. The walk moves the cursor of each source to its end.
report::MemoryDataSource JuntarListas(const QList<ListaPosicao>& listas)
{
    QStringList campos;
    if (!listas.isEmpty() && listas.first().linhas) campos = listas.first().linhas->fieldNames();
    report::MemoryDataSource r(QStringList{QStringLiteral("Lista")} + campos);
    for (const ListaPosicao& l : listas) {
        for (l.linhas->first(); !l.linhas->eof(); l.linhas->next()) {
            // The caption goes first because "Lista" is the first field of the merged source.
            QVariantList v{l.legenda};
            for (const QString& c : campos) v << l.linhas->value(c);
            r.addRow(v);
        }
    }
    return r;
}

RelPosicao::RelPosicao(report::MemoryDataSource& juntas, const report::DadosEmpresa& e, const CabecalhoPosicao& c,
                       const QList<ColunaTitulos>& colunas)
    : RelTitulos(juntas, e, c.titulo), m_media(c.mediaAtraso)
{
    titulos::TituloComRestricoes(*this, c.inicio, c.fim, c.parte, kAlturaPosicao, c.semPeriodo);
    // Finds the columns to total by field name, since their position differs between layouts: in
    // the open client titles "Valor" is at 6 and "Atualizado" at 9. The -1 marks a layout without
    // the second one.
    int iValor = 0, iAtualizado = -1;
    for (int i = 0; i < colunas.size(); ++i) {
        if (colunas[i].campo == QLatin1String("Valor")) iValor = i;
        if (colunas[i].campo == QLatin1String("Atualizado")) iAtualizado = i;
    }
    // The group breaks when "Lista" changes, so each merged list gets its own footer.
    report::Group& g = Grupo(QStringLiteral("Lista"), QString(), colunas);
    Linha(colunas);
    // This sum is tied to the group, and its total is placed with the geometry of the column it
    // adds up. The later sum of the same field has no group and runs over the whole report.
    Total(g.footer, 0.5, colunas[iValor], Soma(QStringLiteral("Valor"), &g));
    // Needs both the switch and the column, so setting the switch on a layout without "Atualizado"
    // has no effect.
    if (c.somaAtualizado && iAtualizado >= 0) Total(g.footer, 0.5, colunas[iAtualizado], Soma(QStringLiteral("Atualizado"), &g));
    report::Sum& geral = Soma(QStringLiteral("Valor"));
    summary().line(0, 0.2, contentWidth());
    // The total is passed as a function because the sum is still empty while the constructor runs;
    // it has to be read when the line prints.
    LinhaTotal(QStringLiteral("Total geral:"), [&geral] { return titulos::Numero(geral.total); });
    // The function reads the member and not the header: the derived classes hold the header in a
    // by-value parameter that is gone by the time the report prints.
    if (c.comMedia) {
        // Blank when nothing was received: there is no delay to average.
        LinhaTotal(QStringLiteral("Atraso médio:"), [this] {
            return m_media ? formato::FormatFloat(QStringLiteral("#,##0.00"), *m_media) : QString();
        });
    }
}

// The comma expression fills in the header before the base constructor receives it. The header is
// a by-value parameter, so the caller's own copy stays unchanged. The last column ends at 165 + 25
// = 190, the full width of the other A4 layouts.
TFRel_PosicaoCliente::TFRel_PosicaoCliente(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do cliente - títulos em aberto"), c.semPeriodo = true, c.somaAtualizado = true, c),
                 {Col(0, 17, "Emissão", "Emissao", kDataPos), Col(18, 17, "Vencimento", "Vencimento", kDataPos),
                  Col(36, 20, "Documento", "Documento"), Col(57, 12, "NF", "Pedido"),
                  Col(70, 28, "Tipo de recebimento", "DescricaoRecebimento"), Col(99, 20, "Portador", "DescricaoPortador"),
                  Col(119, 22, "Valor", "Valor", "R$ #,##0.00 ", true), Col(142, 12, "Origem", "Origem"),
                  Col(154, 10, "Atraso", "Atraso", "", true), Col(165, 25, "Atualizado", "Atualizado", kValorPos, true)})
{
}

// The one layout here that asks for the average delay line. Its delay column reads
// "AtrasoRecebido", not the "Atraso" field of the open titles.
TFRel_PosicaoRecebida::TFRel_PosicaoRecebida(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do cliente - Títulos recebidos"), c.comMedia = true, c),
                 {Col(0, 12, "NF", "Pedido"), Col(13, 22, "Documento", "Documento"),
                  Col(36, 22, "Valor", "Valor", kValorPos, true), Col(60, 17, "Emissão", "Emissao", kDataPos),
                  Col(78, 17, "Vencimento", "Vencimento", kDataPos), Col(96, 17, "Recebimento", "Recebimento", kDataPos),
                  Col(114, 40, "Portador", "DescricaoPortador"), Col(155, 10, "Origem", "Origem"),
                  Col(166, 14, "Atraso", "AtrasoRecebido", "", true)})
{
}

// Leaves the period switch as the caller set it, unlike the open titles. The delay comes from
// "AtrasoExibido", so the source must supply that field.
TFRel_PosicaoClienteCompleta::TFRel_PosicaoClienteCompleta(report::MemoryDataSource& j, const report::DadosEmpresa& e,
                                                           CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do cliente - completa"), c.somaAtualizado = true, c),
                 {Col(0, 17, "Vencimento", "Vencimento", kDataPos), Col(18, 17, "Emissão", "Emissao", kDataPos),
                  Col(36, 18, "Doc.", "Documento"), Col(55, 10, "NF", "Pedido"),
                  Col(66, 17, "Recebimento", "Recebimento", kDataPos), Col(84, 22, "Tipo", "DescricaoRecebimento"),
                  Col(107, 22, "Portador", "DescricaoPortador"), Col(130, 8, "PP", "ValorPP"),
                  Col(139, 20, "Valor", "Valor", kValorPos, true), Col(160, 10, "Atraso", "AtrasoExibido", "", true),
                  Col(171, 19, "Atualizado", "Atualizado", kValorPos, true)})
{
}

// "Total" is printed row by row but gets no sum; the footers add up "Valor" alone.
TFRel_PosicaoFornecedor::TFRel_PosicaoFornecedor(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do fornecedor - títulos em aberto"), c),
                 {Col(0, 17, "Vencimento", "Vencimento", kDataPos), Col(18, 17, "Emissão", "Emissao", kDataPos),
                  Col(36, 20, "Documento", "Documento"), Col(57, 45, "Nome do fornecedor", "RazaoSocial"),
                  Col(103, 18, "Cheque", "Cheque"), Col(122, 14, "Pedido", "Pedido"),
                  Col(137, 25, "Valor", "Valor", kValorPos, true), Col(164, 26, "Total", "Total", kValorPos, true)})
{
}

// Shows two document fields: "Documento" for the title and "Documento2" under the settlement
// heading.
TFRel_PosicaoPaga::TFRel_PosicaoPaga(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do fornecedor - títulos pagos"), c),
                 {Col(0, 45, "Fornecedor", "RazaoSocial"), Col(46, 20, "Documento", "Documento"),
                  Col(67, 20, "Doc. baixa", "Documento2"), Col(88, 10, "Atraso", "Atraso", "", true),
                  Col(100, 24, "Valor", "Valor", kValorPos, true), Col(126, 17, "Vencimento", "Vencimento", kDataPos),
                  Col(144, 17, "Pagamento", "Pagamento", kDataPos), Col(162, 28, "Pedido", "Pedido")})
{
}

// Rows with and without a payment can share this layout, as payment and due date have separate
// columns.
TFRel_PosicaoCompleta::TFRel_PosicaoCompleta(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c)
    : RelPosicao(j, e, (c.titulo = QStringLiteral("Posição do fornecedor - completa"), c),
                 {Col(0, 17, "Pagamento", "Pagamento", kDataPos), Col(18, 17, "Vencimento", "Vencimento", kDataPos),
                  Col(36, 17, "Emissao", "Emissao", kDataPos), Col(54, 40, "Fornecedor", "RazaoSocial"),
                  Col(95, 18, "Doc. baixa", "Documento2"), Col(114, 18, "Documento", "Documento"),
                  Col(133, 22, "Valor", "Valor", kValorPos, true), Col(156, 18, "Pedido", "Pedido"),
                  Col(175, 15, "Atraso", "Atraso", "", true)})
{
}

}
