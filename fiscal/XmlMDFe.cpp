/*
 * Loads a freight manifest from the database, works out its access key and writes its MDF-e XML.
 * LerManifesto gathers the header, document rows, route and company into one ManifestoMDFe, which
 * the other functions only read. EscreverXmlMDFe hands it to a one-use writer that builds the key,
 * refuses a manifest unloading in several states, then writes the sections in a set order into one
 * shared buffer. The body stops after the infMDFe element, and CompletarXmlMDFe adds the
 * supplement and the closing tag. Refusals are raised as ErroFiscal with a message for the user.
 */
#include "fiscal/XmlMDFe.h"

#include "core/BancoDados.h"
#include "core/Rotinas.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/TextoFiscal.h"
#include "platform/db/Sql.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"
#include "platform/format/Formato.h"
#include "core/AjustesInstalacao.h"

namespace fiscal {

// Stops with ErroFiscal when the manifest row or the company is absent. A manifest with no
// document rows still loads; it is ChaveMDFe that refuses it later.
ManifestoMDFe LerManifesto(db::Database& banco, qlonglong mdfe)
{
    ManifestoMDFe m;
    const QList<Registro> cab =
        LerLinhasFiscais(banco, QStringLiteral("MDFeCabecalho"), QStringLiteral("MDfe = ?"), {mdfe}, {});
    if (cab.isEmpty()) throw ErroFiscal(QStringLiteral("MDFe %1 não encontrado.").arg(mdfe));
    m.cabecalho = cab.first();
    QString cidade;
    const QString ibge = m.cabecalho.Texto(QStringLiteral("IBGECidade")).trimmed();
    // A blank or unknown city code leaves the name empty, yet CidadeIBGE is set either way, so the
    // writer can read it without asking whether the lookup ran.
    if (!ibge.isEmpty()) {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Cidade FROM %1 WHERE IBGECidade = ?")
                .arg(bd::NomeTabela(QStringLiteral("MunicipiosIBGE"), bd::Bancos().tipo)),
            {ibge});
        if (st->next()) cidade = st->value(0).toString();
    }
    m.cabecalho.Definir(QStringLiteral("CidadeIBGE"), cidade);

    // The order by Chave must stay the same as in the consignee query below, because the two
    // results are matched by position and not by a key.
    m.documentos = LerLinhasFiscais(banco, QStringLiteral("MDFeDetalhe"), QStringLiteral("MDFe = ?"), {mdfe},
                                    QStringLiteral("Chave"));
    // The consignees of every row in one statement, in the rows' order.
    db::sql::Statement cli = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cad_Clientes.Nome, Cad_Clientes.UF, Cad_Clientes.Cidade, Cad_Clientes.IBGECidade, "
                       "Cad_Clientes.CEP FROM MDFeDetalhe LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = "
                       "MDFeDetalhe.Cliente WHERE MDFeDetalhe.MDFe = ? ORDER BY MDFeDetalhe.Chave"),
        {mdfe});
    static const char* const camposCliente[] = {"Nome", "UF", "Cidade", "IBGECidade", "CEP"};
    // The LEFT JOIN keeps a row for a document whose client is not registered, so the next
    // document still meets its own consignee; the five fields are then empty. An inner join would
    // skip that row and shift all later consignees up by one.
    for (Registro& d : m.documentos) {
        const bool tem = cli->next();
        for (int i = 0; i < 5; ++i)
            d.Definir(QLatin1String(camposCliente[i]), tem ? cli->value(i).toString() : QString());
    }
    db::sql::Statement rota =
        db::sql::exec(banco, QStringLiteral("SELECT UF FROM MDFePercurso WHERE MDFe = ? ORDER BY Chave"), {mdfe});
    while (rota->next()) m.percurso << rota->value(0).toString();
    // The loop above ends when next() returns false, which a failed fetch also causes, so the end
    // of the loop alone does not prove that the route is complete.
    db::sql::checkFetch(*rota);

    // The condition takes every company row; the one with the lowest Empresa is the issuer.
    const QList<Registro> empresa =
        LerLinhasFiscais(banco, QStringLiteral("Cad_Empresa"), QStringLiteral("1 = 1"), {}, QStringLiteral("Empresa"));
    if (empresa.isEmpty()) throw ErroFiscal(QStringLiteral("Cadastre a empresa antes de emitir documentos fiscais."));
    m.empresa = empresa.first();
    return m;
}

namespace {

// The whole-number value of a text, as the platform converts it: anything
// else stops with its conversion message.
int64_t inteiroMDFe(const QString& texto)
{
    // Blank text is refused too, since toLongLong fails on it. Callers for which an empty series
    // means zero must handle that before calling.
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok) throw ErroFiscal(QStringLiteral("\"%1\" não é um número inteiro válido.").arg(texto));
    return n;
}

QString valorMDFe(Currency c)
{
    return c.rounded(2).toPlainString(2);
}

}

// Refusing an empty manifest here also protects the writer: it asks for the key first, and its
// sections later call documentos.first() without a check of their own.
ChaveAcesso ChaveMDFe(const ManifestoMDFe& m, const QDate& emissao)
{
    if (m.documentos.isEmpty()) throw ErroFiscal(MensagemMDFeSemDocumentos);
    DadosChave d;
    d.uf = m.empresa.Texto(QStringLiteral("UF"));
    d.emissao = emissao;
    d.cgc = m.empresa.Texto(QStringLiteral("CGC"));
    d.modelo = ModeloMDFe;
    // The leading zero turns an empty series into 0 instead of an error, and leaves a typed one
    // unchanged: "12" is read as "012", which is 12.
    d.serie = inteiroMDFe(QStringLiteral("0") + m.empresa.Texto(QStringLiteral("SerieNF")));
    d.numero = NumeroDoDocumento(m.cabecalho.Texto(QStringLiteral("Documento")));
    return MontarChave(d);
}

// The first ten characters drop any time of day, and both patterns are exactly that long.
// "05/03/2024 14:30" is read day first, as 5 March, and "2024-03-05T14:30" matches the second
// pattern. Empty or other text gives no date, and the caller chooses the fallback.
std::optional<QDate> DataEmissaoMDFe(const ManifestoMDFe& m)
{
    const QString t = m.cabecalho.Texto(QStringLiteral("DataHoraEmissao")).trimmed().left(10);
    for (const QString& formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, formato);
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// A stored key wins over a computed one, so changes to the company or the series do not alter it.
// Only when none is stored is the key built, from the header's issue date or else from `hoje`. A
// stored key that cannot be taken apart stops with an error and is not silently replaced.
ChaveAcesso ChaveDoManifesto(const ManifestoMDFe& m, const QDate& hoje)
{
    const QString guardada = m.cabecalho.Texto(QStringLiteral("ChaveMDFe")).trimmed();
    if (guardada.isEmpty()) return ChaveMDFe(m, DataEmissaoMDFe(m).value_or(hoje));
    if (const auto c = DecomporChave(guardada)) return *c;
    throw ErroFiscal(QStringLiteral("A chave do MDFe gravada no manifesto (%1) não é uma chave de acesso válida.")
                         .arg(guardada));
}

// Only "1" selects production; an empty or unknown setting falls to homologation.
int AmbienteConfigurado()
{
    return config::Instalacao().TipoCTe.trimmed() == u"1" ? 1 : 2;
}

// Compares the consignees' states after trimming and upper-casing, so " sp" and "SP" count as one.
// A blank state counts as a state of its own: one blank row beside an SP row is refused. The
// writer depends on this check, because it declares just the first document's state as the
// destination.
QStringList CamposFaltandoMDFe(const ManifestoMDFe& m)
{
    QStringList f;
    QStringList estados;
    for (const Registro& d : m.documentos) {
        const QString uf = d.Texto(QStringLiteral("UF")).trimmed().toUpper();
        if (!estados.contains(uf)) estados << uf;
    }
    if (estados.size() > 1)
        f << QStringLiteral("Conhecimentos com descarregamento em mais de um estado (%1): um MDFe leva somente documentos "
                            "de um estado; exclua este MDFe e faça um para cada estado")
                 .arg(estados.join(QStringLiteral(", ")));
    return f;
}

// An empty result means the manifest may be written; `escrever` tests exactly that before it opens
// the first element.
QString MensagemCamposFaltandoMDFe(const QStringList& faltam)
{
    if (faltam.isEmpty()) return {};
    return QStringLiteral("O MDFe não pode ser emitido: corrija os dados abaixo e registre de novo:\n\n- ")
           + faltam.join(QStringLiteral("\n- "));
}

// Returns the stored CT-e key when there is one, and stops if it is invalid. Without one, the key
// is rebuilt from the document's number and issue date and the company's state, CGC and series as
// they stand in `empresa`, so a change in those company fields changes the result.
QString ChaveCTeDoDocumento(const Registro& documento, const Registro& empresa)
{
    const QString guardada = documento.Texto(QStringLiteral("ChaveCTe")).trimmed();
    if (!guardada.isEmpty()) {
        if (ChaveValida(guardada)) return guardada;
        throw ErroFiscal(QStringLiteral("A chave do CT-e do conhecimento %1 (%2) não é uma chave de acesso válida.")
                             .arg(documento.Texto(QStringLiteral("Documento")), guardada));
    }
    DadosChave d;
    d.uf = empresa.Texto(QStringLiteral("UF"));
    d.emissao = documento.Data(QStringLiteral("Emissao"));
    d.cgc = empresa.Texto(QStringLiteral("CGC"));
    d.modelo = ModeloCTe;
    const QString serie = empresa.Texto(QStringLiteral("SerieNF"));
    // inteiroMDFe refuses empty text, so a company without a series is given 0 here.
    d.serie = serie.isEmpty() ? 0 : inteiroMDFe(serie);
    d.numero = NumeroDoDocumento(documento.Texto(QStringLiteral("Documento")));
    return MontarChave(d).chave;
}

// The values are matched to the members of ProdutoMDFe by position, so this order must follow the
// order in which that struct declares them.
ProdutoMDFe ProdutoMDFeConfigurado()
{
    const config::AjustesInstalacao& a = config::Instalacao();
    return {a.MDFeProduto, a.MDFeEAN, a.MDFeNCM};
}

namespace {

// Good for one document: the buffer `x` is filled as the sections run, so a second call to
// `escrever` would append to the first. The manifest and the options are held by reference, and
// `c` and `e` point inside the manifest, so both must outlive the writer.
class EscritaMDFe {
public:
    EscritaMDFe(const ManifestoMDFe& m, const OpcoesXmlMDFe& o) : m(m), c(m.cabecalho), e(m.empresa), op(o) {}
    CorpoXmlMDFe escrever();

private:
    // Accents off, and fitted to the element: no blanks at the ends, at most `maximo` characters.
    QString ac(const QString& t, int maximo = 60) const { return TextoAjustado(t, maximo, TabelaAcentos::Pares28); }
    QString ct(const char* campo) const { return c.Texto(QLatin1String(campo)); }
    QString et(const char* campo) const { return e.Texto(QLatin1String(campo)); }
    void el(const QString& nome, const QString& valor) { x.Elemento(nome, valor); }
    void fixo(const QString& linha) { x.Literal(linha); }
    void abre(const char* nome) { x.Abre(QLatin1String(nome)); }
    void fecha(const char* nome) { x.Fecha(QLatin1String(nome)); }

    void ide(const ChaveAcesso& chave, const QString& agora);
    void emitente();
    void modal();
    void documentos();
    void seguro();
    void produto();
    void totais();

    const ManifestoMDFe& m;
    const Registro& c;
    const Registro& e;
    const OpcoesXmlMDFe& op;
    EscritorXml x;
};

// State code, series, number, numeric code and check digit come from the key itself and not from
// the manifest again, so they cannot disagree with the Id attribute.
void EscritaMDFe::ide(const ChaveAcesso& chave, const QString& agora)
{
    abre("ide");
    el(QStringLiteral("cUF"), chave.cUF);
    el(QStringLiteral("tpAmb"), QString::number(op.ambiente));
    fixo(QStringLiteral("<tpEmit>1</tpEmit>"));
    fixo(QStringLiteral("<mod>58</mod>"));
    el(QStringLiteral("serie"), QString::number(chave.serie));
    el(QStringLiteral("nMDF"), QString::number(chave.numero));
    el(QStringLiteral("cMDF"), chave.codigoNumerico);
    el(QStringLiteral("cDV"), chave.digito);
    fixo(QStringLiteral("<modal>1</modal>"));
    el(QStringLiteral("dhEmi"), agora);
    fixo(QStringLiteral("<tpEmis>1</tpEmis>"));
    fixo(QStringLiteral("<procEmi>0</procEmi>"));
    fixo(QStringLiteral("<verProc>DLL_MDFe.Util v_3.00</verProc>"));
    const QString uf = ct("UF").trimmed();
    el(QStringLiteral("UFIni"), uf.isEmpty() ? et("UF") : uf);
    // The first document speaks for all: `escrever` has already refused an empty manifest and one
    // with more than one state.
    el(QStringLiteral("UFFim"), m.documentos.first().Texto(QStringLiteral("UF")));
    abre("infMunCarrega");
    // One test decides both code and name, so the manifest's city code is never paired with the
    // company's city name. The manifest's name is the one LerManifesto looked up from that code.
    const bool daEmpresa = ct("IBGECidade").trimmed().isEmpty();
    el(QStringLiteral("cMunCarrega"), daEmpresa ? et("IBGECidade") : ct("IBGECidade"));
    el(QStringLiteral("xMunCarrega"), ac(daEmpresa ? et("Cidade") : ct("CidadeIBGE")));
    fecha("infMunCarrega");
    // The states go out in the order LerManifesto read them, by Chave; an empty route writes no
    // element.
    for (const QString& ufPer : m.percurso) {
        abre("infPercurso");
        el(QStringLiteral("UFPer"), ufPer);
        fecha("infPercurso");
    }
    // The trip is declared to begin at the moment of issue, with the same text as dhEmi.
    el(QStringLiteral("dhIniViagem"), agora);
    fecha("ide");
}

void EscritaMDFe::emitente()
{
    abre("emit");
    el(QStringLiteral("CNPJ"), SomenteNumeros(et("CGC")));
    el(QStringLiteral("IE"), SomenteNumeros(et("Inscricao")));
    el(QStringLiteral("xNome"), ac(et("RazaoSocial")));
    el(QStringLiteral("xFant"), ac(et("Fantasia")));
    abre("enderEmit");
    el(QStringLiteral("xLgr"), ac(et("Endereco")));
    // Text that is not a whole number, such as "S/N" or an empty field, converts to 0.
    el(QStringLiteral("nro"), QString::number(et("Numero").trimmed().toLongLong()));
    el(QStringLiteral("xBairro"), ac(et("Bairro")));
    el(QStringLiteral("cMun"), et("IBGECidade"));
    el(QStringLiteral("xMun"), ac(et("Cidade")));
    el(QStringLiteral("CEP"), SomenteNumeros(et("CEP")));
    el(QStringLiteral("UF"), et("UF"));
    // The digits, then at most the last eight of them (the area code drops off).
    const QString fone = SomenteNumeros(et("Fone"));
    // "(11) 3456-7890" becomes 1134567890 and is written as 34567890. A number with fewer than
    // eight digits goes whole, and one with no digits is left out.
    if (!fone.isEmpty()) el(QStringLiteral("fone"), fone.size() == 8 ? fone : fone.right(8));
    if (!et("Email").trimmed().isEmpty()) el(QStringLiteral("email"), et("Email").trimmed());
    fecha("enderEmit");
    fecha("emit");
}

void EscritaMDFe::modal()
{
    x.Abre(QStringLiteral("infModal"), {{QStringLiteral("versaoModal"), QStringLiteral("3.00")}});
    abre("rodo");
    abre("infANTT");
    el(QStringLiteral("RNTRC"), SomenteNumeros(et("RNTCR")));
    // The toll voucher sits right after RNTRC, where the road modal has it.
    if (!ct("PedagioFornecedor").trimmed().isEmpty()) {
        // The supplier decides whether the voucher block exists at all. Inside it the payer and
        // the receipt are optional, while the amount is written even when it is zero.
        abre("valePed");
        abre("disp");
        el(QStringLiteral("CNPJForn"), SomenteNumeros(ct("PedagioFornecedor")));
        const QString pagante = SomenteNumeros(ct("PedagioPagamento"));
        if (!pagante.isEmpty()) el(QStringLiteral("CNPJPg"), pagante);
        if (!ct("PedagioComprovante").isEmpty()) el(QStringLiteral("nCompra"), ct("PedagioComprovante"));
        el(QStringLiteral("vValePed"), valorMDFe(c.Moeda(QStringLiteral("PedagioValor"))));
        fecha("disp");
        fecha("valePed");
    }
    abre("infContratante");
    el(QStringLiteral("CNPJ"), SomenteNumeros(et("CGC")));
    fecha("infContratante");
    fecha("infANTT");
    abre("veicTracao");
    el(QStringLiteral("placa"), ct("PlacaPrincipal"));
    // A decimal comma from the number formatting becomes the point that XML takes: 7500,5 goes out
    // as 7500.5.
    el(QStringLiteral("tara"), formato::FloatToStr(c.Real(QStringLiteral("TaraPrincipal"))).replace(u',', u'.'));
    abre("condutor");
    el(QStringLiteral("xNome"), ct("Condutor"));
    el(QStringLiteral("CPF"), ct("CPF"));
    fecha("condutor");
    fixo(QStringLiteral("<tpRod>01</tpRod>"));
    fixo(QStringLiteral("<tpCar>02</tpCar>"));
    el(QStringLiteral("UF"), et("UF"));
    fecha("veicTracao");
    fecha("rodo");
    fecha("infModal");
}

// Each CT-e is declared under the town where its goods are unloaded (its
// consignee's): one infMunDescarga per town, in the order the towns first
// appear among the rows, each with its own documents in row order.
void EscritaMDFe::documentos()
{
    // `municipios` and `porMunicipio` grow together, so one index serves both. With rows for towns
    // A, B, A, the first group holds rows 1 and 3 and the second holds row 2. The groups keep
    // pointers into the manifest's rows, which stay valid because the manifest is constant here.
    QList<QList<const Registro*>> porMunicipio;
    QStringList municipios;
    for (const Registro& d : m.documentos) {
        const QString codigo = d.Texto(QStringLiteral("IBGECidade")).trimmed();
        qsizetype i = municipios.indexOf(codigo);
        if (i < 0) {
            i = municipios.size();
            municipios << codigo;
            porMunicipio.append(QList<const Registro*>());
        }
        porMunicipio[i].append(&d);
    }
    abre("infDoc");
    for (const QList<const Registro*>& documentos : std::as_const(porMunicipio)) {
        // A group is created only when a row is about to join it, so it has at least one document.
        const Registro& primeiro = *documentos.first();
        abre("infMunDescarga");
        el(QStringLiteral("cMunDescarga"), primeiro.Texto(QStringLiteral("IBGECidade")).trimmed());
        el(QStringLiteral("xMunDescarga"), primeiro.Texto(QStringLiteral("Cidade")));
        for (const Registro* d : documentos) {
            abre("infCTe");
            // This may throw on an invalid stored key with the XML half written; the exception
            // leaves `escrever`, so no partial body reaches the caller.
            el(QStringLiteral("chCTe"), ChaveCTeDoDocumento(*d, e));
            fecha("infCTe");
        }
        fecha("infMunDescarga");
    }
    fecha("infDoc");
}

void EscritaMDFe::seguro()
{
    abre("seg");
    abre("infResp");
    fixo(QStringLiteral("<respSeg>1</respSeg>"));
    fecha("infResp");
    abre("infSeg");
    const QString seguradora = ct("Seguradora");
    // The layout takes 30 characters: a longer company name would have the
    // whole manifest refused.
    el(QStringLiteral("xSeg"), ac(seguradora.trimmed().isEmpty() ? et("RazaoSocial") : seguradora, 30));
    const QString cnpj = SomenteNumeros(ct("CNPJ"));
    // The fallback is decided on the digits alone, so a field holding only punctuation counts as
    // empty and the company's number is used.
    el(QStringLiteral("CNPJ"), cnpj.isEmpty() ? SomenteNumeros(et("CGC")) : cnpj);
    fecha("infSeg");
    // No invented policy or endorsement numbers: left out when not typed.
    if (!ct("Apolice").trimmed().isEmpty()) el(QStringLiteral("nApol"), ct("Apolice"));
    if (!ct("Averbacao").trimmed().isEmpty()) el(QStringLiteral("nAver"), ct("Averbacao"));
    fecha("seg");
}

void EscritaMDFe::produto()
{
    abre("prodPred");
    fixo(QStringLiteral("<tpCarga>04</tpCarga>"));
    el(QStringLiteral("xProd"), ac(op.produto.xProd, 120));
    el(QStringLiteral("cEAN"), op.produto.cEAN);
    el(QStringLiteral("NCM"), op.produto.NCM);
    // The loading and unloading postal codes are given only for a single-document load, where
    // there is just one destination to name. With two or more documents the block is left out.
    if (m.documentos.size() == 1) {
        abre("infLotacao");
        abre("infLocalCarrega");
        el(QStringLiteral("CEP"), SomenteNumeros(et("CEP")));
        fecha("infLocalCarrega");
        abre("infLocalDescarrega");
        el(QStringLiteral("CEP"), SomenteNumeros(m.documentos.first().Texto(QStringLiteral("CEP"))));
        fecha("infLocalDescarrega");
        fecha("infLotacao");
    }
    fecha("prodPred");
}

void EscritaMDFe::totais()
{
    // Each value becomes Currency before it is added, so the binary rounding of doubles does not
    // build up in the cargo total. The weight stays a double and is rounded once, to four
    // decimals: 1234.5 is written as 1234.5000, with a point in any locale.
    Currency carga;
    double peso = 0;
    for (const Registro& d : m.documentos) {
        carga += Currency::fromDouble(d.Real(QStringLiteral("TotalVenda")));
        peso += d.Real(QStringLiteral("Bruto"));
    }
    abre("tot");
    el(QStringLiteral("qCTe"), QString::number(m.documentos.size()));
    el(QStringLiteral("vCarga"), valorMDFe(carga));
    fixo(QStringLiteral("<cUnid>01</cUnid>"));
    el(QStringLiteral("qCarga"), QString::number(peso, 'f', 4));
    fecha("tot");
}

CorpoXmlMDFe EscritaMDFe::escrever()
{
    CorpoXmlMDFe r;
    // The key carries the year and month of `dhEmi`: one moment for both.
    const QDateTime momento = op.relogio ? op.relogio() : QDateTime::currentDateTime();
    // Building the key comes first because it refuses a manifest without documents, which the
    // state check below would let through.
    r.chave = ChaveMDFe(m, momento.date());
    const QString faltam = MensagemCamposFaltandoMDFe(CamposFaltandoMDFe(m));
    if (!faltam.isEmpty()) throw ErroFiscal(faltam);
    const QString agora = DataHoraFiscal(momento);
    x.Abre(QStringLiteral("MDFe"), {{QStringLiteral("xmlns"), NamespaceMDFe}});
    x.Abre(QStringLiteral("infMDFe"),
           {{QStringLiteral("versao"), QStringLiteral("3.00")}, {QStringLiteral("Id"), QStringLiteral("MDFe") + r.chave.chave}});
    // The layout fixes the sequence of these sections, so the calls must keep this order.
    ide(r.chave, agora);
    emitente();
    modal();
    documentos();
    seguro();
    produto();
    totais();
    // The outer MDFe element stays open on purpose: the supplement belongs between this closing
    // tag and that one, and CompletarXmlMDFe writes both.
    fecha("infMDFe");
    r.bytes = x.Bytes();
    return r;
}

}

CorpoXmlMDFe EscreverXmlMDFe(const ManifestoMDFe& m, const OpcoesXmlMDFe& opcoes)
{
    return EscritaMDFe(m, opcoes).escrever();
}

// The body is carried over byte for byte and the ending is appended. An empty supplement adds only
// the closing tag, so the caller must pass a body that ends right after infMDFe and has not been
// completed before.
QByteArray CompletarXmlMDFe(const QByteArray& corpo, const QString& suplemento)
{
    EscritorXml fim;
    if (!suplemento.isEmpty()) fim.Literal(suplemento);
    fim.Fecha(QStringLiteral("MDFe"));
    return corpo + fim.Bytes();
}

}
