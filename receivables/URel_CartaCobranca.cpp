/*
 * Turns receivable titles into a collection letter. LerCartaCobranca gathers the titles, the
 * current title's client and bearer and the company into one DadosCartaCobranca, and the report
 * constructor lays it out without further database reads. CalcularLinhaCarta is the one place that
 * works out days, fine, interest and amount due: the constructor calls it per title for the total,
 * and the detail expressions call it again for the row being printed. Both use the same date and
 * rates, so lines and total agree. The caller has to look at clientesDiferentes before building
 * the report, because the data is then incomplete.
 */
#include "receivables/URel_CartaCobranca.h"

#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "receivables/Arredondamentos.h"

using report::fontePadrao;
using report::px;

namespace receivables {

ContaCartaCobranca CalcularLinhaCarta(Currency valor, const QDate& vencimento, const QDate& hoje, double percentualMulta,
                                      double taxaMensal)
{
    ContaCartaCobranca c;
    // Due today is not late, and a title without a valid due date counts 0 days. Due on 5 June and
    // printed on 15 June gives 10.
    c.dias = vencimento.isValid() && hoje > vencimento ? int(vencimento.daysTo(hoje)) : 0;
    if (c.dias > 0) {
        // Each amount as the letter prints it, in cents: the line adds up.
        c.multa = valor.percent(Exact::fromDouble(percentualMulta), arredondamento::MultaDaCarta);
        // The divisor 3000 is 30 days times 100 for the percentage. For 1000.00 at 3% a month and
        // 10 days: 1000 * 3 * 10 / 3000 = 10.00; a 2% fine adds 20.00, so aPagar is 1030.00.
        // Rounding comes last, after the exact arithmetic.
        c.juros = (Exact(valor) * Exact::fromDouble(taxaMensal) * c.dias / 3000).toCurrency(arredondamento::JurosDaCarta);
    }
    c.aPagar = valor + c.juros + c.multa;
    return c;
}

DadosCartaCobranca LerCartaCobranca(db::Database& banco, const QList<qint64>& selecao, qint64 atual)
{
    DadosCartaCobranca d;
    const QStringList colunas = {QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                                 QStringLiteral("Valor"), QStringLiteral("Portador")};
    // A selection of exactly one title is ignored in favour of `atual`.
    const QList<Titulo> titulos = LerTitulos(banco, selecao.size() >= 2 ? selecao : QList<qint64>{atual}, colunas);
    const QString primeiro = titulos.isEmpty() ? QString() : titulos.first().texto(QStringLiteral("Cliente"));
    for (const Titulo& t : titulos) {
        // Stops at the first title of another client. `linhas` then holds just the titles before
        // it, and the client, rate and company fields are still unset, so only the flag is
        // meaningful.
        if (t.texto(QStringLiteral("Cliente")) != primeiro) {
            d.clientesDiferentes = true;
            return d;
        }
        d.linhas << LinhaCartaCobranca{t.data(QStringLiteral("Vencimento")), t.texto(QStringLiteral("Documento")),
                                       t.dinheiro(QStringLiteral("Valor"))};
    }
    // Read on its own because the selection need not contain `atual`. Its client's rate is applied
    // to every line of the letter.
    const Titulo corrente = LerTitulos(banco, {atual}, colunas).first();
    d.cliente = corrente.texto(QStringLiteral("Cliente"));
    d.dadosCliente = corrente.cliente;
    d.taxaMensal = corrente.cliente.taxa;
    {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT DiasProtesto FROM Operacoes WHERE Operacao = ?"), {corrente.texto(QStringLiteral("Portador"))});
        // Without a matching bearer diasProtesto stays 0.
        if (q->next()) d.diasProtesto = q->value(0).toInt();
    }
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT PercentualMulta, RazaoSocial, Endereco, Bairro, Cidade, UF, CGC, Inscricao, Email, Fone "
                              "FROM Cad_Empresa ORDER BY Empresa"));
    // The first company by code is used; with no row the fine stays at 0% and the heading texts
    // stay empty.
    if (q->next()) {
        d.percentualMulta = q->value(0).toDouble();
        d.razaoSocial = q->value(1).toString();
        d.endereco = q->value(2).toString();
        d.bairro = q->value(3).toString();
        d.cidade = q->value(4).toString();
        d.uf = q->value(5).toString();
        d.cgc = q->value(6).toString();
        d.inscricao = q->value(7).toString();
        d.email = q->value(8).toString();
        d.fone = q->value(9).toString();
    }
    return d;
}

}

namespace {

QFont fonteTituloCarta(double pontos)
{
    QFont f = fontePadrao(pontos, true);
    f.setItalic(true);
    f.setUnderline(true);
    return f;
}

}

// m_dados is a copy because the detail expressions run at print time, when the `dados` argument
// may be gone. m_hoje comes from `agora`, so the issue date, the hour and the days late belong to
// the same moment.
TFRel_CartaCobranca::TFRel_CartaCobranca(const receivables::DadosCartaCobranca& dados, const QString& logo,
                                         const QDateTime& agora)
    : CDSCartaCobranca({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Valor")}),
      m_dados(dados),
      m_hoje(agora.date())
{
    title = QStringLiteral("Carta de Cobrança");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&CDSCartaCobranca);
    const double w = contentWidth();
    for (const receivables::LinhaCartaCobranca& l : dados.linhas) {
        CDSCartaCobranca.addRow({l.vencimento, l.documento, l.valor.toDouble()});
        // Adding amounts already rounded per line makes the total match the printed "A Pagar"
        // column; rounding only the final sum could differ by cents. Rows added to
        // CDSCartaCobranca later would not enter m_total.
        m_total += receivables::CalcularLinhaCarta(l.valor, l.vencimento, m_hoje, dados.percentualMulta, dados.taxaMensal).aPagar;
    }

    // ---- page header: the logo moves the address lines down.
    report::Band& cab = pageHeader();
    const bool comLogo = !logo.isEmpty() && logo != u"Vazio";
    // Positions without a logo. With one, both lines move down by 21 px (30 to 51, 49 to 70) and
    // the band grows from 72 to 100.
    double yEndereco = px(30), yContato = px(49);
    cab.height = px(72);
    if (comLogo) {
        cab.image(0, 0, px(178), px(41), logo);
        cab.height = px(100);
        yEndereco = px(51);
        yContato = px(70);
    } else {
        cab.label(0, px(4), w, 7, dados.razaoSocial).font = fonteTituloCarta(14);
    }
    cab.label(0, yEndereco, w, 4.5,
              dados.endereco + QStringLiteral(" - ") + dados.bairro + QStringLiteral(" - ") + dados.cidade + QStringLiteral(" - ") + dados.uf);
    cab.label(0, yContato, w * 0.75, 4.5,
              QStringLiteral("CNPJ: ") + dados.cgc + QStringLiteral("   IE: ") + dados.inscricao + QStringLiteral("   EMail: ") + dados.email);
    cab.label(w * 0.75, yContato, w * 0.25, 4.5, QStringLiteral("Fone: ") + dados.fone).alignment = Qt::AlignRight | Qt::AlignTop;
    // Placed from the final height, so it has to follow the logo branch.
    cab.line(0, cab.height - 0.8, w);

    // ---- title: the letter, the moment and the client.
    report::Band& tit = titleBand();
    tit.height = 44;
    tit.label(0, 2, 50, 5, QStringLiteral("Emissão: ") + formato::FormatDateTime(QStringLiteral("dd/mm/yyyy"), m_hoje));
    report::Text& nome = tit.label(50, 1, w - 100, 7, QStringLiteral("Carta de Cobrança"));
    nome.font = fonteTituloCarta(14);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    tit.label(w - 50, 2, 50, 5, QStringLiteral("Hora: ") + formato::FormatDateTime(QStringLiteral("hh:nn:ss"), agora.time()))
        .alignment = Qt::AlignRight | Qt::AlignTop;
    const receivables::Titulo::Cliente& c = dados.dadosCliente;
    // Label and value share `largura`: the label takes the first 20, so a width of 110 leaves 90
    // for the value.
    const auto dado = [&](double x, double y, double largura, const QString& rotulo, const QString& valor) {
        tit.label(x, y, 20, 4.5, rotulo).font = fontePadrao(8, true);
        tit.label(x + 20, y, largura - 20, 4.5, valor);
    };
    dado(0, 11, 110, QStringLiteral("Cliente:"), dados.cliente + QStringLiteral(" - ") + c.nome);
    dado(110, 11, w - 110, QStringLiteral("CNPJ:"), c.cgc);
    dado(0, 16, 110, QStringLiteral("Fantasia:"), c.fantasia);
    dado(110, 16, w - 110, QStringLiteral("Contato:"), c.contato);
    dado(0, 21, 110, QStringLiteral("Endereço:"), c.endereco);
    dado(110, 21, w - 110, QStringLiteral("Bairro:"), c.bairro);
    dado(0, 26, 80, QStringLiteral("Cidade:"), c.cidade);
    dado(80, 26, 30, QStringLiteral("UF:"), c.uf);
    dado(110, 26, w - 110, QStringLiteral("CEP:"), c.cep);
    dado(0, 31, 110, QStringLiteral("Fone:"), c.fone);
    dado(110, 31, w - 110, QStringLiteral("Inscrição:"), c.inscricao);
    tit.line(0, 37, w);

    // ---- the greeting and the column heads.
    report::Group& g = addGroup([] { return QVariant(1); });
    g.header.height = 22;
    g.header.label(0, 1, w, 4.5, QStringLiteral("Prezado(a) Senhor(a), "));
    g.header.label(0, 7, w, 4.5, QStringLiteral("Constam em nosso banco de dados o(s) seguinte(s) título(s) em aberto:"));
    struct Coluna {
        double x, largura;
        QString titulo;
        Qt::Alignment a;
    };
    // The detail fields further down repeat these positions and widths by hand, so a column has to
    // be moved in both places. "Fatura" heads the Documento field.
    const QList<Coluna> colunas = {
        {0, 30, QStringLiteral("Fatura"), Qt::AlignLeft},
        {32, 25, QStringLiteral("Vencimento"), Qt::AlignLeft},
        {57, 25, QStringLiteral("Valor"), Qt::AlignRight},
        {84, 25, QStringLiteral("Multa ") + formato::FormatFloat(QStringLiteral("##0.00"), dados.percentualMulta) + u'%', Qt::AlignRight},
        {111, 25, QStringLiteral("Juros ") + formato::FormatFloat(QStringLiteral("##0.00"), dados.taxaMensal) + u'%', Qt::AlignRight},
        {138, 30, QStringLiteral("A Pagar"), Qt::AlignRight},
        {170, w - 170, QStringLiteral("Dias Atraso"), Qt::AlignRight},
    };
    for (const Coluna& k : colunas) {
        report::Text& t = g.header.label(k.x, 15, k.largura, 4.5, k.titulo);
        t.font = fontePadrao(8, true);
        t.alignment = k.a | Qt::AlignTop;
    }
    g.header.line(0, 20.5, w);

    // ---- one line per title.
    const auto conta = [this] {
        return receivables::CalcularLinhaCarta(Currency::fromDouble(field(QStringLiteral("Valor")).toDouble()),
                                               field(QStringLiteral("Vencimento")).toDate(), m_hoje,
                                               m_dados.percentualMulta, m_dados.taxaMensal);
    };
    report::Band& d = detail();
    d.height = 5;
    d.field(0, 0.5, 30, 4.5, QStringLiteral("Documento"));
    d.field(32, 0.5, 25, 4.5, QStringLiteral("Vencimento"), QStringLiteral("dd/mm/yyyy"));
    d.field(57, 0.5, 25, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00")).alignment = Qt::AlignRight | Qt::AlignTop;
    // `conta` and `f` are captured by value because both are local to the constructor and the
    // expressions outlive it. Each calculated column repeats the whole calculation and picks one
    // result.
    const auto calculado = [&](double x, double largura, std::function<QString(const receivables::ContaCartaCobranca&)> f) {
        d.expression(x, 0.5, largura, 4.5, [conta, f] { return QVariant(f(conta())); }).alignment = Qt::AlignRight | Qt::AlignTop;
    };
    calculado(84, 25, [](const auto& k) { return formato::FormatFloat(QStringLiteral("R$ ##0.00"), k.multa); });
    calculado(111, 25, [](const auto& k) { return formato::FormatFloat(QStringLiteral("R$ ##0.00"), k.juros); });
    calculado(138, 30, [](const auto& k) { return formato::FormatFloat(QStringLiteral("R$ #,##0.00"), k.aPagar); });
    calculado(170, w - 170, [](const auto& k) { return formato::FormatFloat(QStringLiteral("###,000"), double(k.dias)); });

    // ---- the total and the closing texts.
    report::Band& s = summary();
    s.height = 42;
    s.line(138, 0.5, 30);
    report::Text& total = s.label(138, 1.5, 30, 4.5, formato::FormatFloat(QStringLiteral("#,##0.00"), m_total));
    total.font = fontePadrao(8, true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
    const QStringList fechamento = {
        QStringLiteral("Estes Documentos estarão sendo apontados para protesto no ") + QString::number(dados.diasProtesto)
            + QStringLiteral("º dia após o recebimento desta."),
        QStringLiteral("Caso o(s) títulos acima tenha(m) sido quitado(s) até a data desta, favor enviar via e-mail o(s) "
                       "documento(s) comprobatório(s) referente(s)"),
        QStringLiteral("referente(s) ao pagamento desconsiderando este aviso de débito."),
        QStringLiteral("Estamos ao seu inteiro dispor para esclarecer quaisquer dúvidas e futuras negociações do débito "
                       "acima, pelo:"),
        QStringLiteral("E-Mail: ") + dados.email,
    };
    // Five texts of height 5 start at 10, 16, 22, 28 and 34, the last ending at 39 of the band's
    // 42. A sixth would end at 45 and need a taller band.
    double y = 10;
    for (const QString& texto : fechamento) {
        report::Text& t = s.label(0, y, w, 5, texto);
        t.wordWrap = true;
        y += 6;
    }
    pageFooter().height = 0;
}
