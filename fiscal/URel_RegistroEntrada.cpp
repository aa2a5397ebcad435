/*
 * Lays out and fills the printed fiscal registers: a landscape frame, running totals and a CFOP
 * summary, with the register of entries on top. The frame's constructor draws the page header and
 * binds two sub-details to Linhas and Resumo, both still without rows. The entries' constructor
 * then reads the run into them, so the database work is over before printing starts. Cabecalhos
 * comes first among the layout steps, since the left edges it returns place the cells, the totals
 * and the summary. The handlers set by Totalizar run later, while the report is prepared, on the
 * current row of Linhas.
 */
#include "fiscal/URel_RegistroEntrada.h"

#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

#include <cmath>

namespace fiscal {

QFont FonteRegistro(bool negrito, double pontos)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// A value of 115 with IPI 10 and substitution 5 leaves a base of 100 and gives a rate of 10. The
// base is rounded before it is tested and divided by, so the test sees the same number as the
// division.
double AliquotaIPI(double valor, double ipi, double icmsSubst)
{
    if (valor <= 0) return 0;
    // The stored amounts as the decimals they are; the rate exact, rounded
    // once to the two places printed (the double only carries it there).
    const Exact base = (Exact::fromDouble(valor) - Exact::fromDouble(ipi) - Exact::fromDouble(icmsSubst))
                           .rounded(arredondamento::BaseIPIEntrada);
    // Stored amounts carry four decimals: a base below that is no base.
    if (base.isZero()) return 0;
    return (Exact::fromDouble(ipi) * 100 / base).rounded(arredondamento::AliquotaIPIImpressa).toDouble();
}

// Linhas starts with no fields, because each layout has its own; a derived constructor assigns a
// source with its field names before it adds rows. That assignment changes the contents of the
// member and not its address, so the sub-detail bound here still refers to it. Resumo has the same
// seven fields in each register, and its rows must follow this order.
MolduraRegistro::MolduraRegistro(const report::DadosEmpresa& empresa, const QString& titulo,
                                 QPageSize::PageSizeId papel, double topo, double base, double esquerda,
                                 double direita)
    : Linhas(QStringList()), Resumo({QStringLiteral("CFOP"), QStringLiteral("Natureza"), QStringLiteral("Valor"),
                          QStringLiteral("BaseCalculo"), QStringLiteral("ICMS"), QStringLiteral("IPI"),
                          QStringLiteral("ICMSSubst")}),
      m_empresa({QStringLiteral("RazaoSocial"), QStringLiteral("CGC")})
{
    title = titulo;
    // QMarginsF takes left, top, right, bottom, while the parameters come as top, bottom, left,
    // right; hence the changed order.
    setPage(QPageSize(papel), QPageLayout::Landscape, QMarginsF(esquerda, topo, direita, base));
    // A single master row, so the sub-details below it are run through once.
    m_empresa.addRow({empresa.RazaoSocial, empresa.CGC});
    setDataSource(&m_empresa);

    // Measured after setPage, because the usable width follows from the paper and the margins.
    const double w = contentWidth();
    report::Band& cab = pageHeader();
    // The column heads that Cabecalhos adds at 13 mm are 4.5 mm high and end at 17.5, just inside
    // these 18 mm.
    cab.height = 18;
    cab.label(0, 0, w * 0.45, 4.5, empresa.RazaoSocial).font = FonteRegistro();
    cab.label(0, 4.5, w * 0.45, 4.5, QStringLiteral("CNPJ: ") + empresa.CGC).font = FonteRegistro();
    report::Text& t = cab.label(w * 0.3, 0, w * 0.4, 7, titulo);
    t.font = FonteRegistro(false, 14);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    // The pointer is kept so that a derived register can show the label or change its caption; the
    // text set here is the one for goods without incentive.
    Rotulo = &cab.label(w * 0.3, 7.5, w * 0.4, 4.5, QStringLiteral("Produtos não incentivados"));
    Rotulo->font = FonteRegistro(true);
    Rotulo->alignment = Qt::AlignHCenter | Qt::AlignTop;
    Rotulo->visible = false;
    report::Text& pag = cab.system(w - 30, 0, 30, 4.5, report::SystemData::PageNumber, QStringLiteral("Pág. "));
    pag.font = FonteRegistro();
    pag.alignment = Qt::AlignRight | Qt::AlignTop;
    cab.line(0, 12, w, 0.3);

    // A zero-height title band: printed once per preparation.
    titleBand().height = 0;
    pageFooter().height = 0;

    // The lines are added before the summary, which therefore follows them on paper.
    m_linhas = &addSubDetail(Linhas);
    m_linhas->printIfEmpty = true;
    m_resumo = &addSubDetail(Resumo);
    m_resumo->printIfEmpty = true;
}

std::vector<double> MolduraRegistro::Cabecalhos(const std::vector<ColunaRegistro>& colunas)
{
    std::vector<double> x;
    double pos = 0;
    report::Band& cab = pageHeader();
    for (const ColunaRegistro& c : colunas) {
        x.push_back(pos);
        report::Text& t = cab.label(pos, 13, c.largura - 0.5, 4.5, c.titulo);
        t.font = FonteRegistro(true);
        t.alignment = c.alinhamento | Qt::AlignTop;
        pos += c.largura;
    }
    return x;
}

void MolduraRegistro::Resumir(const std::vector<double>& x, const std::vector<ColunaRegistro>& c, size_t colunaNome,
                              const std::vector<ColunaResumo>& valores)
{
    // `valores` must not be empty, and its first entry must be the leftmost amount, since it
    // bounds the description. For the entries "Natureza" gets 154.3 - 41.3 - 21 = 92 mm: 20 mm go
    // to the CFOP and 1 mm stays free before "Valor".
    const double w = contentWidth();
    const double alt = 4;
    const double x0 = x[colunaNome];
    const double larguraNatureza = x[valores.front().coluna] - x0 - 21;
    report::Band& rc = m_resumo->header;
    rc.height = 9;
    const auto cabResumo = [&](double px0, double larg, const QString& s, Qt::Alignment a) {
        report::Text& t = rc.label(px0, 3, larg, alt, s);
        t.font = FonteRegistro(true);
        t.alignment = a | Qt::AlignTop;
    };
    cabResumo(x0, 20, QStringLiteral("CFOP"), Qt::AlignLeft);
    cabResumo(x0 + 20, larguraNatureza, QStringLiteral("Natureza"), Qt::AlignLeft);
    for (const ColunaResumo& v : valores)
        cabResumo(x[v.coluna], c[v.coluna].largura - 0.5, v.titulo, Qt::AlignRight);
    rc.line(x0, 8, w - x0, 0.3);
    report::Band& rd = m_resumo->detail;
    rd.height = alt;
    const auto campoResumo = [&](double px0, double larg, const QString& campo, const QString& mascara,
                                 Qt::Alignment a) {
        report::Text& t = rd.field(px0, 0, larg, alt, campo, mascara);
        // The report's own source is the company row, so a summary cell has to be pointed at
        // Resumo explicitly.
        t.source = &Resumo;
        t.font = FonteRegistro();
        t.alignment = a | Qt::AlignTop;
    };
    campoResumo(x0, 20, QStringLiteral("CFOP"), {}, Qt::AlignLeft);
    campoResumo(x0 + 20, larguraNatureza, QStringLiteral("Natureza"), {}, Qt::AlignLeft);
    for (const ColunaResumo& v : valores)
        campoResumo(x[v.coluna], c[v.coluna].largura - 0.5, v.campo, QStringLiteral("#,##0.00"), Qt::AlignRight);
    report::Band& rf = m_resumo->footer;
    rf.height = 2;
    rf.line(x0, 0.5, w - x0, 0.3);
}

void RegistroAnalitico::LerResumo(db::Database& banco, const QString& execucao, bool comSubstituicao,
                                  bool semCancelados)
{
    // The NULL test in the optional filter is needed because in SQL a comparison with NULL is not
    // true: without it, rows with an empty model would be dropped along with the "CD" ones. The
    // filter has to agree with the `conta` given to Totalizar, or the summary and the totals would
    // treat cancelled documents differently.
    const db::Backend b = banco.backend();
    // Joined on the CFOP key: a row with an unknown key stays out.
    const db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT CFOP.CFOP, CFOP.Natureza, SUM(LivroFiscal.Valor) AS Valor,"
                       " SUM(LivroFiscal.BaseCalculo) AS BaseCalculo, SUM(LivroFiscal.ICMS) AS ICMS,"
                       " SUM(LivroFiscal.IPI) AS IPI") +
            (comSubstituicao ? QStringLiteral(", SUM(LivroFiscal.ICMSSubst) AS ICMSSubst") : QString()) +
            QStringLiteral("\n"
                           "FROM LivroFiscal\n"
                           "  INNER JOIN CFOP ON LivroFiscal.CFOP = CFOP.Chave\n"
                           "WHERE LivroFiscal.Execucao = ?\n") +
            (semCancelados ? QStringLiteral("  AND ((LivroFiscal.ModeloNF <> 'CD') OR (LivroFiscal.ModeloNF IS NULL))\n")
                           : QString()) +
            QStringLiteral("GROUP BY CFOP.CFOP, CFOP.Natureza\n"
                           "ORDER BY CFOP.CFOP"),
        {execucao});
    // Column 6 is in the select list only with `comSubstituicao`, so it is not read otherwise; an
    // empty value takes its place to keep the row at seven fields.
    QSqlQuery& q = *st;
    while (q.next())
        Resumo.addRow({q.value(0).toString(), q.value(1).toString(), MoedaRegistro(b, q.value(2)),
                       MoedaRegistro(b, q.value(3)), MoedaRegistro(b, q.value(4)), MoedaRegistro(b, q.value(5)),
                       comSubstituicao ? MoedaRegistro(b, q.value(6)) : QVariant()});
    // next() returns false at the end of the data and on an error alike, so the query is checked
    // once the loop is over; otherwise a broken read would pass for a short register.
    db::sql::checkFetch(q);
}

// Works through three bands: the title band clears the totals, the detail band adds the line just
// printed, and the footer reads the result. `colunas` holds indexes into `x` and `c`. Rounding per
// line matters when amounts carry more than two decimals: two lines of 1.004 print as 1.00 each
// and add up to 2.00, while unrounded they make 2.008, which prints as 2.01.
void RegistroAnalitico::Totalizar(const std::vector<double>& x, const std::vector<ColunaRegistro>& c,
                                  ColunasTotais colunas, std::function<bool()> conta, bool valorAoCentavo)
{
    titleBand().beforePrint = [this](report::Band&, bool&) {
        TotalValor = TotalBase = TotalICMS = TotalIPI = TotalICMSSubst = Currency();
    };
    // The handler outlives this call, so it owns `conta`. An empty `conta` counts each line; it is
    // tested first because calling an empty std::function throws.
    m_linhas->detail.afterPrint = [this, conta = std::move(conta), valorAoCentavo](report::Band&) {
        if (conta && !conta()) return;
        const Currency valor = SomaRegistro(Linhas.value(QStringLiteral("Valor")));
        TotalValor += valorAoCentavo ? valor.rounded(2) : valor;
        TotalBase += SomaRegistro(Linhas.value(QStringLiteral("BaseCalculo")));
        TotalICMS += SomaRegistro(Linhas.value(QStringLiteral("ICMS")));
        TotalIPI += SomaRegistro(Linhas.value(QStringLiteral("IPI")));
        TotalICMSSubst += SomaRegistro(Linhas.value(QStringLiteral("ICMSSubst")));
    };

    report::Band& tot = m_linhas->footer;
    tot.height = 6;
    tot.line(0, 0.5, contentWidth(), 0.3);
    // The member pointer lets the expression read the total when the band is printed; a value
    // taken here would be the one from before any line was counted. The handlers hold `this`, so
    // the report must stay at its address.
    const auto total = [&](size_t coluna, Currency RegistroAnalitico::*campo) {
        report::Text& t = tot.expression(x[coluna], 1.5, c[coluna].largura - 0.5, 4,
                                         [this, campo] { return QVariant((this->*campo).toDouble()); },
                                         QStringLiteral("%n"));
        t.font = FonteRegistro(true);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    };
    total(colunas.valor, &RegistroAnalitico::TotalValor);
    total(colunas.base, &RegistroAnalitico::TotalBase);
    total(colunas.icms, &RegistroAnalitico::TotalICMS);
    total(colunas.ipi, &RegistroAnalitico::TotalIPI);
    total(colunas.substituicao, &RegistroAnalitico::TotalICMSSubst);
}

// Counterpart of MoedaRegistro: the empty value it returns for a missing amount adds zero here.
Currency SomaRegistro(const QVariant& v) { return v.isValid() ? Currency::fromDouble(v.toDouble()) : Currency(); }

// fromDb delivers money as an integer in units of 1/Currency::Scale. The cast to double comes
// before the division so that the decimals survive, and an empty amount stays empty instead of
// turning into a printed zero.
QVariant MoedaRegistro(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? QVariant(double(c.toLongLong()) / Currency::Scale) : QVariant();
}

namespace {

// Seventeen columns, matched by position with kCamposEntrada and with the masks in the
// constructor. The constructor also names columns by number for the totals and the summary, so
// inserting or moving one means changing all of these together.
const std::vector<ColunaRegistro>& colunasEntrada()
{
    static const std::vector<ColunaRegistro> c = {
        {QStringLiteral("Data"), 15.3, Qt::AlignLeft},       {QStringLiteral("Mod."), 7.4, Qt::AlignHCenter},
        {QStringLiteral("Sr."), 5.6, Qt::AlignHCenter},      {QStringLiteral("Número"), 13.0, Qt::AlignLeft},
        {QStringLiteral("Fornecedor"), 44.2, Qt::AlignLeft}, {QStringLiteral("CNPJ"), 27.5, Qt::AlignLeft},
        {QStringLiteral("Inscrição"), 22.5, Qt::AlignLeft},  {QStringLiteral("ST"), 5.3, Qt::AlignLeft},
        {QStringLiteral("UF"), 5.3, Qt::AlignLeft},          {QStringLiteral("CFOP"), 8.2, Qt::AlignLeft},
        {QStringLiteral("Valor"), 18.8, Qt::AlignRight},     {QStringLiteral("Base"), 18.8, Qt::AlignRight},
        {QStringLiteral("Aliq."), 7.4, Qt::AlignRight},      {QStringLiteral("ICMS"), 16.1, Qt::AlignRight},
        {QStringLiteral("Aliq."), 6.6, Qt::AlignRight},      {QStringLiteral("IPI"), 14.3, Qt::AlignRight},
        {QStringLiteral("ICM Sub."), 14.6, Qt::AlignRight},
    };
    return c;
}

// Also the order in which addRow receives the values of a line. ST comes before UF here, the
// reverse of the register of exits.
const QStringList kCamposEntrada = {
    QStringLiteral("Emissao"), QStringLiteral("ModeloNF"), QStringLiteral("SerieNF"), QStringLiteral("Documento"),
    QStringLiteral("Nome"), QStringLiteral("CGC"), QStringLiteral("Inscricao"), QStringLiteral("ST"),
    QStringLiteral("UF"), QStringLiteral("CFOPTexto"), QStringLiteral("Valor"), QStringLiteral("BaseCalculo"),
    QStringLiteral("Aliquota"), QStringLiteral("ICMS"), QStringLiteral("AliquotaIPI"), QStringLiteral("IPI"),
    QStringLiteral("ICMSSubst")};

}

TFRel_RegistroEntrada::TFRel_RegistroEntrada(db::Database& banco, const report::DadosEmpresa& empresa,
                                             const QString& execucao, RotuloRegistro rotulo)
    : RegistroAnalitico(empresa, QStringLiteral("Registro de entradas"), QPageSize::Letter, 10, 10, 7, 13)
{
    // Must come before the first addRow, which fills these fields by position.
    Linhas = report::MemoryDataSource(kCamposEntrada);
    // NaoIncentivados needs no caption of its own, because the frame already set it.
    if (rotulo != RotuloRegistro::Nenhum) {
        Rotulo->visible = true;
        if (rotulo == RotuloRegistro::Incentivados) Rotulo->caption = QStringLiteral("Produtos Incentivados");
    }

    // The rows of this run with their counterpart (a supplier for "Compra",
    // a client otherwise) and CFOP text, in the order of the register.
    const db::Backend b = banco.backend();
    {
        // The two counterpart joins exclude each other through Tipo, so a code that exists both as
        // supplier and as client does not double the line. A NULL Tipo is sent to the clients by
        // its own test. Being LEFT joins, they keep a line whose counterpart or CFOP is not
        // registered, with those cells empty.
        const db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral(
                "SELECT LivroFiscal.Emissao, LivroFiscal.ModeloNF, LivroFiscal.SerieNF, LivroFiscal.Documento,\n"
                "  Cad_Fornecedores.RazaoSocial, Cad_Fornecedores.CGC AS CGCF, Cad_Fornecedores.Inscricao AS InscricaoF,\n"
                "  Cad_Fornecedores.UF AS UFF, Cad_Clientes.Nome, Cad_Clientes.CGC AS CGCC,\n"
                "  Cad_Clientes.Inscricao AS InscricaoC, Cad_Clientes.UF AS UFC, LivroFiscal.ST,\n"
                "  CFOP.CFOP AS CFOPTexto, LivroFiscal.Valor, LivroFiscal.BaseCalculo, LivroFiscal.Aliquota,\n"
                "  LivroFiscal.ICMS, LivroFiscal.IPI, LivroFiscal.ICMSSubst, LivroFiscal.Tipo\n"
                "FROM LivroFiscal\n"
                "  LEFT JOIN CFOP ON LivroFiscal.CFOP = CFOP.Chave\n"
                "  LEFT JOIN Cad_Fornecedores ON LivroFiscal.Tipo = 'Compra'"
                " AND LivroFiscal.Contribuinte = Cad_Fornecedores.Fornecedor\n"
                "  LEFT JOIN Cad_Clientes ON (LivroFiscal.Tipo IS NULL OR LivroFiscal.Tipo <> 'Compra')"
                " AND LivroFiscal.Contribuinte = Cad_Clientes.Cliente\n"
                "WHERE LivroFiscal.Execucao = ?\n"
                "ORDER BY LivroFiscal.Emissao, LivroFiscal.Documento"),
            {execucao});
        QSqlQuery& q = *st;
        while (q.next()) {
            // Positions follow the select list: 4 to 7 are the supplier's fields, 8 to 11 the
            // client's, 20 is Tipo. A NULL Tipo reads as an empty string and so takes the client's
            // side, as in the join.
            const bool compra = q.value(20).toString() == u"Compra";
            const QVariant valor = MoedaRegistro(b, q.value(14)), ipi = MoedaRegistro(b, q.value(18)),
                           subst = MoedaRegistro(b, q.value(19));
            // Missing amounts reach AliquotaIPI as 0, so a purchase without a value gets rate 0,
            // while other rows get an empty rate cell.
            Linhas.addRow({db::sql::fromDb(b, db::FieldType::DateTime, q.value(0)).toDateTime().date(),
                           q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           compra ? q.value(4).toString() : q.value(8).toString(),
                           compra ? q.value(5).toString() : q.value(9).toString(),
                           compra ? q.value(6).toString() : q.value(10).toString(), q.value(12).toString(),
                           compra ? q.value(7).toString() : q.value(11).toString(), q.value(13).toString(), valor,
                           MoedaRegistro(b, q.value(15)), q.value(16).isNull() ? QVariant() : q.value(16).toDouble(),
                           MoedaRegistro(b, q.value(17)), ipi,
                           compra ? QVariant(AliquotaIPI(valor.toDouble(), ipi.toDouble(), subst.toDouble()))
                                  : QVariant(),
                           subst});
        }
        db::sql::checkFetch(q);
    }
    // Rows with an unknown CFOP key and cancelled documents stay out of the summary.
    LerResumo(banco, execucao, true, true);

    const std::vector<double> x = Cabecalhos(colunasEntrada());
    // Columns used by number below: 10 value, 11 base, 13 ICMS, 15 IPI and 16 substitution.
    // Columns 12 and 14 are rates, which have no meaningful sum and get no total.
    const auto& c = colunasEntrada();
    const double alt = 4;

    // Document lines.
    report::Band& d = m_linhas->detail;
    d.height = alt;
    static const QStringList mascaras = {QString(), QString(), QString(), QString(), QString(), QString(),
                                         QString(), QString(), QString(), QString(), QStringLiteral("%n"),
                                         QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"),
                                         QStringLiteral("#,##0.00"), QStringLiteral("#,##0"),
                                         QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")};
    // One cell per column, with position, field name and mask taken at the same index.
    for (size_t i = 0; i < c.size(); ++i) {
        report::Text& t = d.field(x[i], 0, c[i].largura - 0.5, alt, kCamposEntrada[int(i)], mascaras[int(i)]);
        t.source = &Linhas;
        t.font = FonteRegistro(i == 10);
        t.alignment = c[i].alinhamento | Qt::AlignTop;
        // The mask list holds an empty entry for the date, which gets its format here.
        if (i == 0) t.mask = QStringLiteral("dd/mm/yyyy");
    }

    // Cancelled documents stay out of the totals.
    Totalizar(x, c, {10, 11, 13, 15, 16},
              [this] { return Linhas.value(QStringLiteral("ModeloNF")).toString() != u"CD"; }, false);

    // CFOP summary: "CFOP" and "Natureza" left of "Valor", the amounts under
    // their columns.
    Resumir(x, c, 4, {{10, QStringLiteral("Valor"), QStringLiteral("Valor")},
                      {11, QStringLiteral("Base"), QStringLiteral("BaseCalculo")},
                      {13, QStringLiteral("ICMS"), QStringLiteral("ICMS")},
                      {15, QStringLiteral("IPI"), QStringLiteral("IPI")},
                      {16, QStringLiteral("ICM Sub."), QStringLiteral("ICMSSubst")}});
}

}
