/*
 * Loads one contract title with its customer, service and company and writes it as a provisional
 * service receipt (RPS) in the layout that the company's location calls for. LerDadosNFSe fills
 * the data, CamposFaltandoNFSe lists what the customer's register still lacks, and RpsXml or
 * LinhaRpsSaoPaulo writes the receipt. FormaDaEmpresa picks the layout and ValoresServicoNFSe
 * works out the amounts, so the writers agree on both. In the XML layouts the RPS is signed
 * between RpsXml and LoteRpsXml, which wraps the signed text unchanged. Both receipt writers check
 * the values before they write anything and throw ErroFiscal when one is out of range.
 */
#include "fiscal/DocumentosNFSe.h"

#include "core/Rotinas.h"
#include "fiscal/Arredondamentos.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/ValoresDocumentoFiscal.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Sql.h"
#include "platform/fiscal/EscritorXml.h"

namespace fiscal {

namespace {

// RpsXml and LoteRpsXml take the namespace from these two constants, so that a receipt and the lot
// around it declare the same one. The Contagem layout declares neither.
const QString NamespaceAbrasfGeral = QStringLiteral("http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd");
const QString NamespaceAbrasfMG = QStringLiteral("http://www.abrasf.org.br/nfse.xsd");

// Upper case of the ASCII letters only: "São Paulo" stays "SãO PAULO".
QString maiusculasAsciiNFSe(const QString& t)
{
    QString r = t;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return r;
}

QString valorNFSe(Currency v) { return v.rounded(2).toPlainString(2); }

// Any ASCII casing of the name matches, but blanks around it do not.
bool recife(const DadosNFSe& d) { return maiusculasAsciiNFSe(d.cidadeEmpresa) == u"RECIFE"; }

QString textoNFSe(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}

QString AcentuacaoNFSe(const QString& texto) { return Acentuacao(texto, TabelaAcentos::Pares24); }

// Throws ErroFiscal when the title or the company is missing. A title whose customer or product is
// missing still loads, because both are LEFT JOINs: their texts stay empty and the ISS rate is 0.
DadosNFSe LerDadosNFSe(db::Database& banco, qint64 chave2)
{
    DadosNFSe d;
    d.chave2 = chave2;
    {
        // The values are read by position, so the column list and the assignments below must keep
        // the same order; a column added to one alone shifts all that follow. The customer's
        // billing address sits in columns with unrelated names: Banco2 is the street, RefPessoal1
        // the district, RefPessoal2 the city, AG2 the state and CC2 the postal code.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Contratos.Documento, Contratos.NFSe, Contratos.NFSeImpressa, Contratos.ReciboNFe, "
                           "Contratos.LoteNFe, Contratos.EnvioNFSe, Contratos.Valor, Contratos.Cliente, Cad_Clientes.Nome, "
                           "Cad_Clientes.CGC, Cad_Clientes.Inscricao, Cad_Clientes.DSP, Cad_Clientes.Tipo, "
                           "Cad_Clientes.IBGECidade, Cad_Clientes.EMail, Cad_Clientes.Banco2, "
                           "Cad_Clientes.RefPessoal1, Cad_Clientes.RefPessoal2, Cad_Clientes.AG2, Cad_Clientes.CC2, "
                           "Cad_Produtos.Descricao, Cad_Produtos.ISS "
                           "FROM Contratos LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = Contratos.Cliente "
                           "LEFT JOIN Cad_Produtos ON Cad_Produtos.Produto = Contratos.Servico "
                           "WHERE Contratos.Chave2 = ?"),
            {chave2});
        if (!st->next()) throw ErroFiscal(QStringLiteral("O título de contrato não foi encontrado."));
        // The counter advances with each value taken, including the three that do not go through
        // the lambda.
        int i = 0;
        const auto t = [&] { return textoNFSe(st->value(i++)); };
        d.documento = t();
        d.nfse = t();
        d.nfseImpressa = t();
        d.reciboNFe = t();
        d.loteNFe = t();
        d.envioNFSe = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, st->value(i++)).toDateTime();
        // Money comes back from fromDb as a raw scaled integer, which fromRaw turns into an amount
        // without rounding.
        d.valor = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(i++)).toLongLong());
        d.cliente = t();
        d.nome = t();
        d.cgc = t();
        d.inscricao = t();
        // The writers print this as the customer's municipal registration.
        d.dsp = t();
        d.tipoCliente = t();
        d.ibgeCidade = t();
        d.email = t();
        d.endereco = t();
        d.bairro = t();
        d.cidade = t();
        d.uf = t();
        d.cep = t();
        d.descricaoServico = t();
        d.iss = st->value(i++).toDouble();
    }
    // The first row in Empresa order supplies the issuer's data.
    const QList<Registro> empresas =
        LerLinhasFiscais(banco, QStringLiteral("Cad_Empresa"), QStringLiteral("1 = 1"), {}, QStringLiteral("Empresa"));
    if (empresas.isEmpty()) throw ErroFiscal(QStringLiteral("A empresa não está cadastrada."));
    const Registro& e = empresas.first();
    const auto et = [&](const char* c) { return e.Texto(QLatin1String(c)); };
    d.imEmpresa = et("InscricaoMunicipal");
    d.serieNF = et("SerieNF");
    d.simples = et("Simples");
    d.cnae = et("CNAE");
    d.cgcEmpresa = et("CGC");
    d.cidadeEmpresa = et("Cidade");
    d.ibgeEmpresa = et("IBGECidade");
    d.ufEmpresa = et("UF");
    d.emailEmpresa = et("Email");
    d.fantasia = et("Fantasia");
    return d;
}

// State and city are compared exactly as stored, case included. São Paulo is decided by the state
// alone; in MG, the city "Contagem" has a layout of its own and the other cities share one; the
// remaining states use the general layout.
FormaNFSe FormaDaEmpresa(const DadosNFSe& d)
{
    if (d.ufEmpresa == u"SP") return FormaNFSe::SaoPaulo;
    if (d.ufEmpresa == u"MG") return d.cidadeEmpresa == u"Contagem" ? FormaNFSe::Contagem : FormaNFSe::MinasGerais;
    return FormaNFSe::Geral;
}

// Worked example: a service of 1000.00 at 2.5 gives an ISS of 25.00 and a rate of 0.025. The
// registered rate is a percentage, while the layouts carry a fraction, hence the division by 100.
// A zero total gives a zero rate whatever is registered.
ValoresNFSe ValoresServicoNFSe(const DadosNFSe& d)
{
    ValoresNFSe v;
    v.total = d.valor;
    const Exact iss = Exact::fromDouble(d.iss);
    v.valorIss = d.valor.percent(iss, arredondamento::ISSDoServico);
    // The rate as registered, not worked back from the ISS in cents (2,5 %
    // stays 0.025), to the four places the layouts carry.
    v.aliquota = v.total.isZero() ? Exact() : (iss / 100).rounded(arredondamento::AliquotaNFSe);
    v.discriminacao = AcentuacaoNFSe(d.descricaoServico);
    return v;
}

// Returns one message per faulty field, or an empty list when the receipt can be issued. The São
// Paulo line has no such check, since its fields are cut and filled to a fixed width.
QStringList CamposFaltandoNFSe(const DadosNFSe& d)
{
    QStringList f;
    if (FormaDaEmpresa(d) == FormaNFSe::SaoPaulo) return f;
    // The lengths of the schema's address types; blanks collapse to nothing.
    const auto texto = [&](const QString& valor, int maximo, const QString& campo) {
        // Length is measured with runs of blanks collapsed, so a text is not refused merely for
        // its spacing.
        const QString t = valor.simplified();
        if (t.isEmpty()) f << campo;
        else if (t.size() > maximo) f << QStringLiteral("%1 (%2): mais de %3 caracteres").arg(campo, t).arg(maximo);
    };
    // The street is measured after the accent conversion because RpsXml writes it converted; the
    // district is written as stored and is measured that way.
    texto(AcentuacaoNFSe(d.endereco), 125, QStringLiteral("Endereço de cobrança do cliente"));
    texto(d.bairro, 60, QStringLiteral("Bairro de cobrança do cliente"));
    if (d.uf.trimmed().size() != 2) f << QStringLiteral("UF de cobrança do cliente");
    // Punctuation in the postal code is accepted as long as eight digits remain: "50030-230"
    // passes. The message tells an empty code from a malformed one and shows the latter.
    if (SomenteNumeros(d.cep).size() != 8)
        f << (d.cep.trimmed().isEmpty() ? QStringLiteral("CEP de cobrança do cliente")
                                        : QStringLiteral("CEP de cobrança do cliente (%1): informe os 8 dígitos").arg(d.cep.trimmed()));
    const QString codigo = d.ibgeCidade.trimmed();
    // Unlike the postal code, this one must consist of exactly seven digits; comparing it with its
    // own digits rejects any other character.
    if (codigo.size() != 7 || SomenteNumeros(codigo) != codigo)
        f << QStringLiteral("Código IBGE da cidade do cliente");
    return f;
}

QString MensagemCamposFaltandoNFSe(const QStringList& faltam)
{
    // An empty list gives an empty text, so the result itself tells whether there is anything to
    // show.
    if (faltam.isEmpty()) return {};
    return QStringLiteral("A NFS-e não pode ser emitida: complete ou corrija no cadastro do cliente os dados abaixo e "
                          "emita de novo:\n\n- ")
           + faltam.join(QStringLiteral("\n- "));
}

namespace {
// The last guard: an RPS is never written with a negative value or a rate
// past 100 %, whoever stored them.
void conferirValores(const DadosNFSe& d)
{
    const QString fora = MensagemValoresForaDaNFSe(ValoresForaDaNFSe(d));
    if (!fora.isEmpty()) throw ErroFiscal(fora);
}
}

// Writes the unsigned receipt. The elements follow the sequence of the layout, so moving one
// changes the document even when its values stay the same. `hoje` comes from the caller, which
// keeps the output repeatable for the same data.
QByteArray RpsXml(const DadosNFSe& d, QDate hoje)
{
    conferirValores(d);
    const FormaNFSe forma = FormaDaEmpresa(d);
    // `mg` is true for Contagem too; the places where Contagem differs test `contagem` first or
    // exclude it.
    const bool mg = forma == FormaNFSe::MinasGerais || forma == FormaNFSe::Contagem;
    const bool contagem = forma == FormaNFSe::Contagem;
    const bool simples = d.simples == u"T";
    const ValoresNFSe v = ValoresServicoNFSe(d);
    // An XML ID may not begin with a digit, hence the prefix: number 123 becomes "rps_123".
    // Contagem's InfRps carries no Id.
    const QString id = QStringLiteral("rps_") + d.nfse;

    EscritorXml x;
    if (contagem) {
        x.Abre(QStringLiteral("Rps"));
        x.Abre(QStringLiteral("InfRps"));
    } else {
        x.Abre(QStringLiteral("Rps"), {{QStringLiteral("xmlns"), mg ? NamespaceAbrasfMG : NamespaceAbrasfGeral}});
        x.Abre(QStringLiteral("InfRps"), {{QStringLiteral("Id"), id}});
    }
    x.Abre(QStringLiteral("IdentificacaoRps"));
    x.Elemento(QStringLiteral("Numero"), d.nfse);
    x.Elemento(QStringLiteral("Serie"), d.serieNF);
    x.Elemento(QStringLiteral("Tipo"), QStringLiteral("1"));
    x.Fecha(QStringLiteral("IdentificacaoRps"));
    // The time of day is fixed at midnight; the date alone comes from the caller.
    x.Elemento(QStringLiteral("DataEmissao"), hoje.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"));
    x.Elemento(QStringLiteral("NaturezaOperacao"), QStringLiteral("1"));
    // Written for the shared Minas Gerais layout alone, and there only when the company is marked
    // as Simples.
    if (mg && simples && !contagem) x.Elemento(QStringLiteral("RegimeEspecialTributacao"), QStringLiteral("6"));
    x.Elemento(QStringLiteral("OptanteSimplesNacional"), simples ? QStringLiteral("1") : QStringLiteral("2"));
    x.Elemento(QStringLiteral("IncentivadorCultural"), QStringLiteral("2"));
    x.Elemento(QStringLiteral("Status"), QStringLiteral("1"));
    x.Abre(QStringLiteral("Servico"));
    x.Abre(QStringLiteral("Valores"));
    x.Elemento(QStringLiteral("ValorServicos"), valorNFSe(v.total));
    x.Elemento(QStringLiteral("IssRetido"), QStringLiteral("2"));
    // Contagem also states the ISS amount and its base. The base equals the service total, with no
    // deduction.
    if (contagem) {
        x.Elemento(QStringLiteral("ValorIss"), valorNFSe(v.valorIss));
        x.Elemento(QStringLiteral("BaseCalculo"), valorNFSe(v.total));
    }
    // The computed rate is written in the Minas Gerais layouts when the company is not Simples and
    // the rate is not zero. In the general layout either condition is enough, so a company outside
    // Simples with a zero rate declares that zero there. The remaining cases write the fixed text.
    const bool declaraAliquota = mg ? (!simples && !v.aliquota.isZero()) : (!simples || !v.aliquota.isZero());
    x.Elemento(QStringLiteral("Aliquota"),
               declaraAliquota ? v.aliquota.toString(2, CasasAliquotaNFSe) : QStringLiteral("0.02"));
    x.Fecha(QStringLiteral("Valores"));
    // The service item is cut from the start of the registered code: "6201500" gives "62.01" in
    // the Minas Gerais layouts and "6201" in the general one.
    if (mg) x.Elemento(QStringLiteral("ItemListaServico"), d.cnae.left(2) + u'.' + d.cnae.mid(2, 2));
    else x.Elemento(QStringLiteral("ItemListaServico"), d.cnae.left(4));
    if (contagem) {
        x.Elemento(QStringLiteral("CodigoCnae"), d.cnae);
        x.Elemento(QStringLiteral("CodigoTributacaoMunicipio"), QStringLiteral("0101"));
    } else {
        x.Elemento(QStringLiteral("CodigoTributacaoMunicipio"), d.cnae);
    }
    x.Elemento(QStringLiteral("Discriminacao"), v.discriminacao);
    if (contagem) x.Elemento(QStringLiteral("CodigoMunicipio"), QStringLiteral("4214805"));
    else if (!mg && recife(d)) x.Elemento(QStringLiteral("CodigoMunicipio"), d.ibgeEmpresa.left(6));
    else x.Elemento(QStringLiteral("CodigoMunicipio"), d.ibgeEmpresa);
    x.Fecha(QStringLiteral("Servico"));
    x.Abre(QStringLiteral("Prestador"));
    x.Elemento(QStringLiteral("Cnpj"), SomenteNumeros(d.cgcEmpresa));
    x.Elemento(QStringLiteral("InscricaoMunicipal"), SomenteNumeros(d.imEmpresa));
    x.Fecha(QStringLiteral("Prestador"));
    x.Abre(QStringLiteral("Tomador"));
    x.Abre(QStringLiteral("IdentificacaoTomador"));
    x.Abre(QStringLiteral("CpfCnpj"));
    // Type "F" makes the customer a person with a CPF; any other type, an empty one included, is
    // written as a CNPJ.
    x.Elemento(d.tipoCliente == u"F" ? QStringLiteral("Cpf") : QStringLiteral("Cnpj"), SomenteNumeros(d.cgc));
    x.Fecha(QStringLiteral("CpfCnpj"));
    // The element is left out altogether when there is no registration, not written empty.
    if (!d.dsp.isEmpty()) x.Elemento(QStringLiteral("InscricaoMunicipal"), SomenteNumeros(d.dsp));
    x.Fecha(QStringLiteral("IdentificacaoTomador"));
    // Blanks at the end of the name are cut after the accent conversion; those inside it stay.
    QString razao = AcentuacaoNFSe(d.nome);
    while (razao.endsWith(u' ')) razao.chop(1);
    x.Elemento(QStringLiteral("RazaoSocial"), razao);
    x.Abre(QStringLiteral("Endereco"));
    x.Elemento(QStringLiteral("Endereco"), AcentuacaoNFSe(d.endereco));
    // The data loaded has no separate house number, so the element carries a fixed zero.
    x.Elemento(QStringLiteral("Numero"), QStringLiteral("0"));
    x.Elemento(QStringLiteral("Bairro"), d.bairro);
    // The general layout takes the customer's city code without its seventh digit: 2611606 becomes
    // 261160. The Minas Gerais layouts keep all seven.
    const bool clienteSeisDigitos = !mg || recife(d);
    x.Elemento(QStringLiteral("CodigoMunicipio"), clienteSeisDigitos ? d.ibgeCidade.left(6) : d.ibgeCidade);
    x.Elemento(QStringLiteral("Uf"), d.uf);
    x.Elemento(QStringLiteral("Cep"), SomenteNumeros(d.cep));
    x.Fecha(QStringLiteral("Endereco"));
    x.Fecha(QStringLiteral("Tomador"));
    x.Fecha(QStringLiteral("InfRps"));
    x.Fecha(QStringLiteral("Rps"));
    return x.Bytes();
}

QString NumeroLoteNFSe(qint64 numeroLote) { return ZerosEsquerdaCurto(numeroLote, 15); }

// Built as plain text because the signed receipt must go in character for character: writing it
// through an XML writer again could alter it and break the signature. `rpsAssinado` must be the
// bare Rps element, without an XML declaration, since it lands inside ListaRps.
QByteArray LoteRpsXml(const DadosNFSe& d, qint64 numeroLote, const QString& rpsAssinado)
{
    QString t;
    // Each case opens the same two elements, EnviarLoteRpsEnvio and LoteRps, which the last lines
    // close. Contagem's starts with an XML declaration and has no namespace or Id.
    switch (FormaDaEmpresa(d)) {
    case FormaNFSe::Contagem:
        t = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsEnvio><LoteRps versao=\"1.00\">");
        break;
    case FormaNFSe::MinasGerais:
        t = QStringLiteral("<EnviarLoteRpsEnvio xmlns=\"%1\"><LoteRps versao=\"1.00\" Id=\"lote\">").arg(NamespaceAbrasfMG);
        break;
    default:
        t = QStringLiteral("<EnviarLoteRpsEnvio xmlns=\"%1\"><LoteRps versao=\"1.00\" Id=\"L1\">").arg(NamespaceAbrasfGeral);
        break;
    }
    t += QStringLiteral("<NumeroLote>") + NumeroLoteNFSe(numeroLote) + QStringLiteral("</NumeroLote>");
    t += QStringLiteral("<Cnpj>") + EscritorXml::Escapar(SomenteNumeros(d.cgcEmpresa)) + QStringLiteral("</Cnpj>");
    t += QStringLiteral("<InscricaoMunicipal>") + EscritorXml::Escapar(SomenteNumeros(d.imEmpresa)) +
         QStringLiteral("</InscricaoMunicipal>");
    // The count is fixed at 1, so a lot carries a single receipt.
    t += QStringLiteral("<QuantidadeRps>1</QuantidadeRps><ListaRps>") + rpsAssinado +
         QStringLiteral("</ListaRps></LoteRps></EnviarLoteRpsEnvio>");
    // The encoding has to stay UTF-8, as the declaration in the Contagem text says.
    return t.toUtf8();
}

// Writes one fixed-width record. The fields have no separators, so a reader finds them by position
// alone, and a changed width or order shifts everything behind it. The widths below add up to 2490
// characters, followed by the line end.
QByteArray LinhaRpsSaoPaulo(const DadosNFSe& d, QDate hoje)
{
    conferirValores(d);
    const ValoresNFSe v = ValoresServicoNFSe(d);
    QString linha;
    linha.reserve(TamanhoLinhaRpsSaoPaulo + 2);
    // Every field takes exactly its width: cut, then filled with blanks;
    // a line break inside a stored text would end the record, so it becomes a blank.
    const auto texto = [&](const QString& valor, int largura) {
        QString t = valor.left(largura);
        for (QChar& c : t)
            if (c.unicode() < 0x20) c = u' ';
        linha += t.leftJustified(largura, u' ');
    };
    // A number is refused when it is negative or too long, unlike a text: cutting digits off would
    // silently change the amount.
    const auto numero = [&](qint64 n, int largura, const QString& campo) {
        const QString t = QString::number(n);
        if (n < 0 || t.size() > largura)
            throw ErroFiscal(QStringLiteral("O campo %1 (%2) não cabe nas %3 posições da linha do RPS.")
                                 .arg(campo, t)
                                 .arg(largura));
        linha += t.rightJustified(largura, u'0');
    };
    const bool saoPaulo = maiusculasAsciiNFSe(d.cidade) == u"SÃO PAULO";
    texto(SomenteNumeros(d.imEmpresa), 8);
    texto(d.serieNF, 5);
    texto(d.nfse, 12);
    texto(QStringLiteral("RPS  "), 5);
    texto(hoje.toString(QStringLiteral("yyyy-MM-dd")), 10);
    texto(QStringLiteral("N"), 1);
    // A registered rate above zero is marked "T", otherwise "I".
    texto(d.iss > 0 ? QStringLiteral("T") : QStringLiteral("I"), 1);
    // The amount goes in cents without a decimal mark: 1234.56 becomes 000000000123456.
    numero(v.total.cents(), 15, QStringLiteral("valor dos serviços"));
    // Six amounts of 15 digits, all zero, written as one block of 90.
    texto(QString(15, u'0').repeated(6), 90);
    texto(d.cnae, 5);
    // The rate goes as an integer scaled to four decimals: 2.5 percent is 0.0250 and is written
    // 00250.
    numero(qint64(v.aliquota.scaled(arredondamento::AliquotaNFSe)), 5, QStringLiteral("alíquota"));
    texto(QStringLiteral("2"), 1);
    texto(d.tipoCliente == u"F" ? QStringLiteral("1") : QStringLiteral("2"), 1);
    texto(SomenteNumeros(d.cgc), 14);
    texto(saoPaulo ? SomenteNumeros(d.dsp) : QString(), 8);
    texto(SomenteNumeros(d.inscricao), 19);
    // Name, street and description go in as stored, accents included, without the conversion that
    // the XML applies.
    texto(d.nome, 75);
    texto(QStringLiteral("Rua"), 3);
    texto(d.endereco, 50);
    texto(QStringLiteral("0"), 10);
    texto(QString(), 30);
    texto(d.bairro, 30);
    texto(d.ibgeCidade, 7);
    texto(d.uf, 2);
    texto(d.cep, 8);
    texto(d.email, 75);
    // The description is cut at 2000 characters, and its line breaks have already become blanks.
    texto(d.descricaoServico, 2000);
    // Windows-1252 uses one byte per character, so the widths counted in characters are also the
    // widths in bytes; UTF-8 would lengthen fields with accents and move those after them. The CR
    // LF ends the record.
    return cp1252::encode(linha) + "\r\n";
}

}
