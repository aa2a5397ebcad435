/*
 * Prints open titles of several branches, with clients as master rows and their titles as
 * sub-detail rows. When a client comes up, its titles are loaded into a second in-memory source
 * through an index built in the constructor. Each title row adds its amount to the client, seller,
 * state, branch and report totals just before it prints, and footers, group headers and the
 * summary read those totals later. The result depends on the order in which bands print, because
 * every total is cleared at a set point: after the title, the group header, the client band or the
 * client footer.
 */
#include "finance/URel_TitulosAVencerVencidos.h"

#include "core/RelatorioParametros.h"
#include "finance/TitulosRelatorio.h"

#include <algorithm>

using finance::multiempresa::ClienteVendedor;
using finance::multiempresa::TituloFilial;

namespace {

// The null character keeps the two codes apart: "1" with "23" and "12" with "3" would otherwise
// both give "123". The index and the lookup must build the key in the same way.
QString chaveClienteME(const QString& cliente, const QString& vendedor) { return cliente + QChar(0) + vendedor; }

// Adds the amount to the branch's entry, or appends a new entry when the name is not there yet.
// The linear search keeps the order of first appearance. Amounts of 10 for A, 5 for B and 7 for A
// leave A with 17 and B with 5.
void somarFilialME(TFRel_TitulosAVencerVencidos::ListaFiliais& lista, const QString& filial, Currency valor)
{
    for (auto& [nome, total] : lista)
        if (nome == filial) {
            total += valor;
            return;
        }
    lista.append({filial, valor});
}

// The two stacked columns of a branch list: names, and amounts.
QString nomesME(const TFRel_TitulosAVencerVencidos::ListaFiliais& l)
{
    QStringList r;
    for (const auto& p : l) r << p.first.trimmed();
    return r.join(u'\n');
}

// Walks the list in the same order as nomesME and gives one line per branch, so that name and
// amount stand side by side.
QString valoresME(const TFRel_TitulosAVencerVencidos::ListaFiliais& l)
{
    QStringList r;
    for (const auto& p : l) r << finance::titulos::Numero(p.second);
    return r.join(u'\n');
}

// This helper and the two after it return the text they were given, so the calls can be nested
// around a new label or field.
report::Text& negritoME(report::Text& t)
{
    t.font = report::fontePadrao(7, true);
    return t;
}

report::Text& direitaME(report::Text& t)
{
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

report::Text& memoME(report::Text& t)
{
    t.stretch = true;
    // A wrapped name would take two lines and push the following names out of step with their
    // amounts.
    t.wordWrap = false;
    return t;
}

}

TFRel_TitulosAVencerVencidos::TFRel_TitulosAVencerVencidos(finance::multiempresa::Dados dados,
                                                           const report::DadosEmpresa& empresa, const QDate& inicio,
                                                           const QDate& fim, const QDate& hoje)
    : m_dados(std::move(dados)),
      m_clientes({QStringLiteral("NomeVendedor"), QStringLiteral("Vendedor"), QStringLiteral("Nome"),
                  QStringLiteral("Cliente"), QStringLiteral("UF"), QStringLiteral("Fone"), QStringLiteral("Contato"),
                  QStringLiteral("UFNome")}),
      m_titulos({QStringLiteral("PP"), QStringLiteral("Nome"), QStringLiteral("Empresa"), QStringLiteral("Documento"),
                 QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Taxa"),
                 QStringLiteral("Descricao"), QStringLiteral("Origem"), QStringLiteral("ValorPP"),
                 QStringLiteral("Dias"), QStringLiteral("Juros"), QStringLiteral("TotalJuros")}),
      m_hoje(hoje)
{
    // The state and seller group breaks on the computed UFNome, so it is stored as a field of the
    // row.
    for (const ClienteVendedor& c : std::as_const(m_dados.clientes))
        m_clientes.addRow({c.nomeVendedor, c.vendedor, c.nome, c.cliente, c.uf, c.fone, c.contato, c.UFNome()});
    // The index holds positions in m_dados.titulos, not copies, so that list must not change once
    // the index is built.
    for (int i = 0; i < m_dados.titulos.size(); ++i)
        m_porCliente[chaveClienteME(m_dados.titulos[i].cliente, m_dados.titulos[i].vendedor)].append(i);

    title = QStringLiteral("Títulos em aberto (multi empresa)");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8));
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    setDataSource(&m_clientes);
    const double w = contentWidth();
    // The title prints ahead of the first group header, so a second print of the same report
    // starts from zero as well.
    titleBand().afterPrint = [this](report::Band&) { zerar(); };

    // ---- seller and state, with the totals of the group just ended
    report::Group& g = addGroup(QStringLiteral("UFNome"));
    const double hTotais = report::px(19);
    struct ItemTotal {
        const char* rotulo;
        double x, largura;
        // A pointer to member lets one loop build the four amounts, while the value itself is read
        // when the header prints.
        Currency TFRel_TitulosAVencerVencidos::*valor;
    };
    const ItemTotal totais[] = {{"Total do vendedor:", 0, 28, &TFRel_TitulosAVencerVencidos::VendedorTotal},
                                {"Vencido:", 54, 14, &TFRel_TitulosAVencerVencidos::VendedorVencido},
                                {"A vencer:", 96, 15, &TFRel_TitulosAVencerVencidos::VendedorAVencer},
                                {"Total da UF:", 140, 20, &TFRel_TitulosAVencerVencidos::TotalUF}};
    std::vector<report::Text*> linhaTotais;
    for (const ItemTotal& it : totais) {
        linhaTotais.push_back(&negritoME(g.header.label(it.x, 0.5, it.largura, 4, QString::fromUtf8(it.rotulo))));
        const auto membro = it.valor;
        const double x = it.x + it.largura;
        // The width is at most 22 and is cut where less room is left before the right edge.
        linhaTotais.push_back(&direitaME(negritoME(g.header.expression(x, 0.5, std::min(22.0, w - x), 4, [this, membro] {
            return QVariant::fromValue(this->*membro);
        }, QStringLiteral("#,##0.00")))));
    }
    report::Text& rotVendedor = negritoME(g.header.label(0, 0.5, 16, 4.5, QStringLiteral("Vendedor:")));
    report::Text& nomeVendedor = negritoME(g.header.field(16, 0.5, 110, 4.5, QStringLiteral("NomeVendedor")));
    report::Text& rotUF = negritoME(g.header.label(130, 0.5, 8, 4.5, QStringLiteral("UF:")));
    report::Text& uf = negritoME(g.header.field(138, 0.5, 20, 4.5, QStringLiteral("UF")));
    g.header.color = QColor(235, 235, 235);
    // The captured references are to texts owned by the header band, not to locals of the
    // constructor, so they are still good when the report prints.
    g.header.beforePrint = [this, linhaTotais, hTotais, &rotVendedor, &nomeVendedor, &rotUF, &uf](report::Band& b, bool&) {
        // The first group has nothing before it: no totals line.
        const bool mostrar = !VendedorTotal.isZero() || !VendedorVencido.isZero();
        for (report::Text* t : linhaTotais) t->visible = mostrar;
        // With the totals line shown, the seller line moves below it and the band grows by the
        // same amount, 20 + 19 = 39 pixels. Position and height are set at every header because
        // the same texts are used again.
        const double y = mostrar ? hTotais + 0.5 : 0.5;
        for (report::Text* t : {&rotVendedor, &nomeVendedor, &rotUF, &uf}) t->rect.moveTop(y);
        b.height = mostrar ? report::px(39) : report::px(20);
    };
    // Clearing waits until the header has printed the old amounts. The seller's total is kept
    // while the seller stays the same, so it runs across states: 100 in one state and 50 in the
    // next make the following header show 150 for the seller and 50 for the state.
    g.header.afterPrint = [this](report::Band&) {
        VendedorVencido = VendedorAVencer = TotalUF = Currency();
        const QString vendedor = m_clientes.value(QStringLiteral("NomeVendedor")).toString();
        if (vendedor != UltimoVendedor) VendedorTotal = Currency();
        UltimoVendedor = vendedor;
    };

    // ---- client
    report::Band& cli = detail();
    cli.height = 10;
    negritoME(cli.label(0, 0.5, 13, 4, QStringLiteral("Cliente:")));
    negritoME(cli.field(13, 0.5, 80, 4, QStringLiteral("Nome")));
    negritoME(cli.label(95, 0.5, 9, 4, QStringLiteral("Fone:")));
    negritoME(cli.field(104, 0.5, 30, 4, QStringLiteral("Fone")));
    negritoME(cli.label(136, 0.5, 13, 4, QStringLiteral("Contato:")));
    negritoME(cli.field(149, 0.5, w - 149, 4, QStringLiteral("Contato")));
    struct ColunaME {
        double x, w;
        const char* titulo;
        const char* campo;
        const char* mascara;
        bool direita;
    };
    // Headings and title fields are both built from this table, so they share positions and
    // widths. Each campo must be the name of a field of m_titulos.
    const ColunaME colunas[] = {
        {0, 18, "Empresa", "Empresa", "", false},       {19, 34, "Portador", "Descricao", "", false},
        {54, 7, "OR", "Origem", "", false},             {62, 22, "Documento", "Documento", "", false},
        {85, 17, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
        {103, 8, "ER", "ValorPP", "", false},           {112, 12, "Taxa", "Taxa", "#,##0.00", true},
        {125, 10, "Dias", "Dias", "#,##0", true},       {136, 17, "Juros", "Juros", "#,##0.00", true},
        {154, 20, "Atualizado", "TotalJuros", "#,##0.00", true},
        {175, w - 175, "Valor", "Valor", "#,##0.00", true}};
    for (const ColunaME& c : colunas) {
        report::Text& t = negritoME(cli.label(c.x, 5.5, c.w, 4, QString::fromUtf8(c.titulo)));
        if (c.direita) direitaME(t);
    }
    cli.line(0, 9.6, w);
    // The client band prints before its titles, so this clears what the previous client left, once
    // that client's footer has already used it.
    cli.afterPrint = [this](report::Band&) { ClienteVencido = ClienteAVencer = Currency(); };

    // ---- the client's titles of every branch
    report::SubDetail& s = addSubDetail(m_titulos);
    s.onMasterRow = [this] {
        // Without this, the titles of earlier clients would print again under this one.
        m_titulos.clear();
        const QString chave = chaveClienteME(m_clientes.value(QStringLiteral("Cliente")).toString(),
                                             m_clientes.value(QStringLiteral("Vendedor")).toString());
        // A client without titles gets an empty list from value(), which leaves the source empty.
        for (int i : m_porCliente.value(chave)) {
            const TituloFilial& t = m_dados.titulos[i];
            const int atraso = finance::titulos::Atraso(t.vencimento, m_hoje);
            // Negative delays count as zero: a result of -3 from Atraso becomes 0 days, and 5
            // stays 5. Interest is worked out from this figure.
            const int dias = atraso > 0 ? atraso : 0;
            const Currency juros = finance::titulos::Juros(dias, t.taxa, t.valor);
            // The values must keep the order of the field names given to m_titulos in the
            // constructor. TotalJuros is the amount plus its interest.
            m_titulos.addRow({t.pp, t.nome, t.empresa, t.documento, t.vencimento, QVariant::fromValue(t.valor), t.taxa,
                              t.descricao, t.origem, finance::titulos::SimNao(t.pp), dias, QVariant::fromValue(juros),
                              QVariant::fromValue(t.valor + juros)});
        }
    };
    s.printIfEmpty = true;
    s.detail.height = 4;
    for (const ColunaME& c : colunas) {
        report::Text& v = s.detail.field(c.x, 0, c.w, 4, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        // The report's main source is m_clientes, so the title fields are pointed at their own
        // source.
        v.source = &m_titulos;
        v.font = report::fontePadrao(7);
        if (c.direita) direitaME(v);
    }
    // All running totals grow here, by the title's plain amount without interest. They are
    // complete only when the last title of the client, group or report has passed.
    s.detail.beforePrint = [this](report::Band&, bool&) {
        const Currency valor = m_titulos.value(QStringLiteral("Valor")).value<Currency>();
        const QString filial = m_titulos.value(QStringLiteral("Empresa")).toString();
        somarFilialME(FiliaisCliente, filial, valor);
        somarFilialME(FiliaisRelatorio, filial, valor);
        if (finance::titulos::EhER(m_titulos.value(QStringLiteral("PP")))) TotalER += valor;
        else TotalNaoER += valor;
        // The comparison is strict, so a title due on m_hoje itself still counts as not yet due;
        // one due the day before is overdue.
        if (m_hoje > m_titulos.value(QStringLiteral("Vencimento")).toDate()) {
            TotalVencido += valor;
            ClienteVencido += valor;
            VendedorVencido += valor;
        } else {
            TotalAVencer += valor;
            ClienteAVencer += valor;
            VendedorAVencer += valor;
        }
        VendedorTotal += valor;
        TotalUF += valor;
    };

    // ---- client footer: its total, overdue and not yet due, and by branch
    const auto valorTitulo = [this] { return m_titulos.value(QStringLiteral("Valor")); };
    // This sum is tied to the titles sub-detail, and the footer reads it through the captured
    // reference.
    report::Sum& totalCliente = addSum(valorTitulo, nullptr, &s);
    s.footer.height = 6;
    s.footer.line(0, 0.3, w);
    negritoME(s.footer.label(0, 1, 26, 4, QStringLiteral("Total do cliente:")));
    direitaME(negritoME(s.footer.expression(26, 1, 24, 4, [&totalCliente] { return totalCliente.value(); },
                                            QStringLiteral("#,##0.00"))));
    negritoME(s.footer.label(54, 1, 14, 4, QStringLiteral("Vencido:")));
    negritoME(s.footer.expression(68, 1, 24, 4, [this] { return finance::titulos::Numero(ClienteVencido); }));
    negritoME(s.footer.label(94, 1, 15, 4, QStringLiteral("A vencer:")));
    negritoME(s.footer.expression(109, 1, 24, 4, [this] { return finance::titulos::Numero(ClienteAVencer); }));
    memoME(negritoME(s.footer.expression(136, 1, 34, 4, [this] { return nomesME(FiliaisCliente); })));
    direitaME(memoME(negritoME(s.footer.expression(170, 1, w - 170, 4, [this] { return valoresME(FiliaisCliente); }))));
    // The footer reads the branch list while it prints, so the list is emptied only afterwards and
    // the next client starts with none.
    s.footer.afterPrint = [this](report::Band&) { FiliaisCliente.clear(); };

    // ---- summary: the whole report and each branch
    report::Band& r = summary();
    r.height = 12;
    r.line(0, 0.5, w, 0.3);
    negritoME(r.label(0, 1.5, 22, 4, QStringLiteral("Total geral:")));
    // The grand total is added up from the branch list. Each title went into one branch and into
    // either TotalER or TotalNaoER, so those two add up to the same figure, as do overdue and not
    // yet due.
    direitaME(negritoME(r.expression(22, 1.5, 26, 4, [this] {
        Currency t;
        for (const auto& p : std::as_const(FiliaisRelatorio)) t += p.second;
        return QVariant::fromValue(t);
    }, QStringLiteral("#,##0.00"))));
    memoME(negritoME(r.expression(0, 6.5, 30, 4, [this] { return nomesME(FiliaisRelatorio); })));
    direitaME(memoME(negritoME(r.expression(30, 6.5, 18, 4, [this] { return valoresME(FiliaisRelatorio); }))));
    const struct {
        const char* rotulo;
        double x;
        Currency TFRel_TitulosAVencerVencidos::*valor;
    } resumo[] = {{"ER:", 56, &TFRel_TitulosAVencerVencidos::TotalER},
                  {"Não ER:", 90, &TFRel_TitulosAVencerVencidos::TotalNaoER},
                  {"Vencido:", 124, &TFRel_TitulosAVencerVencidos::TotalVencido},
                  {"A vencer:", 160, &TFRel_TitulosAVencerVencidos::TotalAVencer}};
    for (const auto& it : resumo) {
        negritoME(r.label(it.x, 1.5, 14, 4, QString::fromUtf8(it.rotulo)));
        const auto membro = it.valor;
        negritoME(r.expression(it.x + 14, 1.5, 20, 4, [this, membro] { return finance::titulos::Numero(this->*membro); }));
    }
}

// Brings the running state back to that of a new report. A new running total has to be cleared
// here too, or a second print would carry on from the first.
void TFRel_TitulosAVencerVencidos::zerar()
{
    TotalER = TotalNaoER = TotalVencido = TotalAVencer = Currency();
    ClienteVencido = ClienteAVencer = Currency();
    VendedorVencido = VendedorAVencer = VendedorTotal = TotalUF = Currency();
    UltimoVendedor.clear();
    FiliaisCliente.clear();
    FiliaisRelatorio.clear();
}
