#include "bankcollection/Retorno.h"

#include "core/Direitos.h"
#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/Titulos.h"
#include "core/USenha.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "receivables/Contratos.h"
#include "receivables/TabelasReceber.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace retorno {

namespace {

const QString kAuditoriaRetorno = QStringLiteral("Cobrança automática");
const QString kHistoricoAtualizacao = QStringLiteral("Atualização do título");
const QString kResponsavelRetorno = QStringLiteral("AUTOMÁTICO");

// How the files of the account's bank are read.
const ArquivoRetornoBanco& retornoDaConta(const ContaCobranca& c) { return DadosDoBanco(ReconhecerBanco(c.Descricao)).retorno; }

// Characters `pos`..`pos + largura - 1` (1-based) of a line; a short line
// (banks that cut trailing blanks) reads as padded with blanks.
QString campoRetorno(const QString& linha, int pos, int largura)
{
    return linha.mid(pos - 1, largura).leftJustified(largura, u' ');
}

QString textoRetorno(const QString& linha, int pos, int largura)
{
    QString t = campoRetorno(linha, pos, largura);
    while (!t.isEmpty() && t.back() == u' ') t.chop(1);
    return t;
}

// A whole number of cents; nothing when the field is not a number. With
// `vazioZero` (the contract reader puts "0" in front) a blank field is 0.
std::optional<Currency> centavosRetorno(const QString& linha, int pos, int largura, bool vazioZero)
{
    const QString t = campoRetorno(linha, pos, largura).trimmed();
    if (t.isEmpty()) return vazioZero ? std::optional<Currency>(Currency()) : std::nullopt;
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9') return std::nullopt;
    return Currency::fromCents(t.toLongLong());
}

// ddmmyy (two-digit years fall in the hundred years that begin fifty years
// before `hoje`) or ddmmyyyy; invalid when it cannot be read.
QDate dataRetorno(const QString& linha, int pos, int largura, const QDate& hoje)
{
    const QString t = campoRetorno(linha, pos, largura);
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9') return {};
    const int dia = t.left(2).toInt(), mes = t.mid(2, 2).toInt();
    int ano = t.mid(4).toInt();
    if (largura == 6) {
        const int inicio = hoje.year() - 50;
        ano += inicio - inicio % 100;
        if (ano < inicio) ano += 100;
    }
    return QDate(ano, mes, dia);   // invalid for an impossible day
}

bool SoDigitosRetorno(const QString& t)
{
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9') return false;
    return !t.isEmpty();
}

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, u' '); }

QString moedaRetorno(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }

// The digits of a field, leading zeros dropped.
QString digitosSemZeros(const QString& s)
{
    QString d;
    for (QChar ch : s)
        if (ch >= u'0' && ch <= u'9') d += ch;
    int i = 0;
    while (i < d.size() && d[i] == u'0') ++i;
    return d.mid(i);
}

// The account's value (agency, account, agreement) is the header's field,
// or the field without its last character (the check digit that some
// banks write into the same field). An empty value of the account is not
// checked unless `obrigatorio`.
bool confereCampoCabecalho(const QString& daConta, const QString& campo, bool obrigatorio = false)
{
    const QString d = digitosSemZeros(daConta);
    if (d.isEmpty()) return !obrigatorio;
    return d == digitosSemZeros(campo) || d == digitosSemZeros(campo.left(campo.size() - 1));
}

qint64 numeroDoDocumento(const QString& documento)
{
    const QString t = QStringLiteral("0") + documento;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? n : 0;
}

}

namespace {

// Separators a typed or printed number may carry inside it.
bool separadorNN(QChar ch) { return ch == u'/' || ch == u'.' || ch == u' '; }

QString somenteDigitosNN(const QString& s)
{
    QString d;
    for (QChar ch : s)
        if (ch.isDigit() && ch.unicode() < 128) d += ch;
    return d;
}

NossoNumeroLido lidoNN(const QString& digitosNumero, const QString& digito, bool alternativa = false)
{
    NossoNumeroLido r;
    r.largura = int(digitosNumero.size());
    qsizetype i = 0;
    while (i < digitosNumero.size() && digitosNumero[i] == u'0') ++i;
    r.numero = digitosNumero.mid(i);
    r.digito = digito;
    r.alternativa = alternativa;
    return r;
}

}

bool NossoNumeroComDigito(const ContaCobranca& conta, Familia familia, JanelaCobranca janela)
{
    const ArquivoRetornoBanco& r = retornoDaConta(conta);
    const bool contrato = janela == JanelaCobranca::Contratos;
    const auto igual = [](const ArquivoRetornoBanco::Campo& a, const ArquivoRetornoBanco::Campo& b) {
        return a.posicao == b.posicao && a.largura == b.largura;
    };
    // The contract window reads some banks at other places: their digit
    // is known only where the places are the bank's own.
    if (familia == Familia::CNAB400)
        return r.digitoNoNossoNumero400 && (!contrato || igual(r.nossoNumero400Contratos, r.nossoNumero400));
    if (familia == Familia::CNAB240)
        return r.digitoNoNossoNumeroT && (!contrato || igual(r.nossoNumeroT, ArquivoRetornoBanco().nossoNumeroT));
    return false;
}

NossoNumeroLido LerNossoNumeroRegistro(const QString& campo, bool comDigito)
{
    QString t;
    for (QChar ch : campo)
        if (!separadorNN(ch) && ch != u'-') t += ch;
    if (comDigito && t.size() >= 2) return lidoNN(somenteDigitosNN(t.chopped(1)), t.right(1).toUpper());
    return lidoNN(somenteDigitosNN(t), {});
}

QList<NossoNumeroLido> LeiturasNossoNumeroTitulo(const QString& guardado, bool comDigito)
{
    QList<NossoNumeroLido> r;
    const QString t = guardado.trimmed();
    // "12345678-9": the digit after the "-" whatever the layout.
    const qsizetype traco = t.lastIndexOf(u'-');
    if (traco > 0 && traco == t.size() - 2 && t.back().isLetterOrNumber()) {
        const NossoNumeroLido l = lidoNN(somenteDigitosNN(t.left(traco)), t.right(1).toUpper());
        if (!l.numero.isEmpty()) r << l;
        return r;
    }
    QString s;
    for (QChar ch : t)
        if (!separadorNN(ch) && ch != u'-') s += ch;
    if (comDigito && s.size() >= 2) {
        const NossoNumeroLido l = lidoNN(somenteDigitosNN(s.chopped(1)), s.right(1).toUpper());
        if (!l.numero.isEmpty()) r << l;
        return r;
    }
    const QString d = somenteDigitosNN(s);
    const NossoNumeroLido inteiro = lidoNN(d, {});
    if (!inteiro.numero.isEmpty()) r << inteiro;
    if (!comDigito && d.size() >= 2) {
        const NossoNumeroLido comSeuDigito = lidoNN(d.chopped(1), d.right(1), true);
        if (!comSeuDigito.numero.isEmpty()) r << comSeuDigito;
    }
    return r;
}

QString CodigoBancoRetorno(const ContaCobranca& conta)
{
    const DadosBanco& d = DadosDoBanco(ReconhecerBanco(conta.Descricao));
    return d.retorno.conhecido ? d.codigo : QString();
}

Familia FamiliaDaConta(const ContaCobranca& conta, JanelaCobranca janela)
{
    const ArquivoRetornoBanco& r = retornoDaConta(conta);
    if (r.leitura == ArquivoRetornoBanco::Leitura::CNAB240) return Familia::CNAB240;
    if (janela == JanelaCobranca::Contratos) {
        // Every other contract account reads CNAB 400; a bank whose files
        // we cannot recognise is not read at all.
        return r.conhecido ? Familia::CNAB400 : Familia::Nenhuma;
    }
    if (conta.LayoutCobranca.trimmed() == u"CNAB240") return Familia::CNAB240;
    return r.leitura == ArquivoRetornoBanco::Leitura::CNAB400 ? Familia::CNAB400 : Familia::Nenhuma;
}

QList<LinhaArquivo> LinhasDoArquivo(const QByteArray& bytes)
{
    QString texto;
    if (bytes.startsWith("\xEF\xBB\xBF")) texto = QString::fromUtf8(bytes.mid(3));
    else texto = cp1252::decode(bytes);
    QList<LinhaArquivo> r;
    const QStringList linhas = texto.split(u'\n');
    for (int i = 0; i < linhas.size(); ++i) {
        QString l = linhas[i];
        while (l.endsWith(u'\r')) l.chop(1);
        if (l.trimmed().isEmpty()) continue;
        r << LinhaArquivo{i + 1, l};
    }
    return r;
}

bool ConfereCabecalho(const QList<LinhaArquivo>& linhas, const ContaCobranca& conta, Familia familia)
{
    if (linhas.isEmpty() || familia == Familia::Nenhuma) return false;
    const QString& h = linhas.first().texto;
    const QString codigo = CodigoBancoRetorno(conta);
    const ArquivoRetornoBanco& r = retornoDaConta(conta);
    if (familia == Familia::CNAB400) {
        if (!h.startsWith(u"02RETORNO"_qs) || codigo.isEmpty() || campoRetorno(h, 77, 3) != codigo) return false;
        switch (r.cabecalho400) {
        case ArquivoRetornoBanco::Cabecalho400::AgenciaConta:
            return confereCampoCabecalho(conta.Agencia, campoRetorno(h, 27, 4))
                && confereCampoCabecalho(conta.CC, campoRetorno(h, 31, 8));
        case ArquivoRetornoBanco::Cabecalho400::Convenio: return confereCampoCabecalho(conta.Convenio, campoRetorno(h, 27, 20));
        case ArquivoRetornoBanco::Cabecalho400::Codigo: return true;
        }
        return true;
    }
    // CNAB 240: the file header is record type "0" of batch "0000".
    if (h.startsWith(u"02RETORNO"_qs) || campoRetorno(h, 4, 5) != u"00000") return false;
    if (codigo.isEmpty()) {
        // A bank without a known code: its agency and account must be the header's.
        return confereCampoCabecalho(conta.Agencia, campoRetorno(h, 53, 5), true)
            && confereCampoCabecalho(conta.CC, campoRetorno(h, 59, 13), true);
    }
    if (campoRetorno(h, 1, 3) != codigo) return false;
    switch (r.cabecalho240) {
    case ArquivoRetornoBanco::Cabecalho240::Codigo: return true;
    case ArquivoRetornoBanco::Cabecalho240::AgenciaConvenio:
        return confereCampoCabecalho(conta.Agencia, campoRetorno(h, 53, 5))
            && confereCampoCabecalho(conta.Convenio, campoRetorno(h, 59, 6));
    case ArquivoRetornoBanco::Cabecalho240::AgenciaConta: break;
    }
    return confereCampoCabecalho(conta.Agencia, campoRetorno(h, 53, 5))
        && confereCampoCabecalho(conta.CC, campoRetorno(h, 59, 13));
}

namespace {

using Posicao = ArquivoRetornoBanco::Campo;

OcorrenciaRetorno lerRegistro400(const QString& l, const ArquivoRetornoBanco& r, JanelaCobranca janela, const QDate& hoje)
{
    const bool contrato = janela == JanelaCobranca::Contratos;
    OcorrenciaRetorno o;
    const Posicao nn = contrato ? r.nossoNumero400Contratos : r.nossoNumero400;
    const Posicao doc = contrato ? Posicao{38, 25} : r.documento400;
    o.nossoNumero = textoRetorno(l, nn.posicao, nn.largura);
    o.documento = textoRetorno(l, doc.posicao, doc.largura);
    o.codigo = campoRetorno(l, 109, 2);
    o.vencimento = dataRetorno(l, 147, 6, hoje);
    if (contrato) {
        o.pagamento = dataRetorno(l, 111, 6, hoje);
    } else {
        o.credito = dataRetorno(l, 296, 6, hoje);
        // Itaú pays on the credit date; Bradesco writes its payment date there too.
        o.pagamento = r.pagamentoNoCredito400 ? o.credito : dataRetorno(l, 111, 6, hoje);
    }
    const std::optional<Currency> nominal = centavosRetorno(l, 153, 13, contrato);
    const std::optional<Currency> pago = centavosRetorno(l, 254, 13, contrato);
    o.invalido = !nominal || !pago;
    o.valorNominal = nominal.value_or(Currency());
    o.valorPago = pago.value_or(Currency());
    return o;
}

// The number in the block a bank gives back as the remittance wrote it: the
// agreement, then the number (in the receivables' files, after an agreement
// of six, five digits and their check digit). The usual places, 45-57, are
// the number only after an agreement of seven. A block that does not begin
// with the account's agreement is read at the usual places.
std::optional<QString> numeroAposConvenio(const QString& t, const QString& convenioConta, JanelaCobranca janela)
{
    const QString convenio = convenioConta.trimmed();
    const QString bloco = campoRetorno(t, 38, 20);
    if (convenio.isEmpty() || convenio.size() >= bloco.size() || !bloco.startsWith(convenio)) return std::nullopt;
    QString resto = bloco.mid(convenio.size());
    if (convenio.size() == 6 && janela == JanelaCobranca::Receber) resto.truncate(5);
    while (!resto.isEmpty() && resto.back() == u' ') resto.chop(1);
    return resto;
}

void lerSegmentoT(OcorrenciaRetorno& o, const QString& t, const ArquivoRetornoBanco& r, const ContaCobranca& conta,
                  JanelaCobranca janela, bool comDigito)
{
    // The contract window reads every bank at the usual positions.
    const ArquivoRetornoBanco usual;
    const ArquivoRetornoBanco& p = janela == JanelaCobranca::Receber ? r : usual;
    // The number where the bank's block gives it whole (after the
    // agreement; Caixa's modality, digits and check digit), else at the usual places.
    std::optional<QString> doBloco;
    if (r.nossoNumeroTAposConvenio) doBloco = numeroAposConvenio(t, conta.Convenio, janela);
    if (r.nossoNumeroTCompleto.largura) {
        const QString completo = campoRetorno(t, r.nossoNumeroTCompleto.posicao, r.nossoNumeroTCompleto.largura);
        if (SoDigitosRetorno(completo.left(5))) doBloco = textoRetorno(t, r.nossoNumeroTCompleto.posicao, r.nossoNumeroTCompleto.largura);
    }
    const QString campo = doBloco ? *doBloco : textoRetorno(t, p.nossoNumeroT.posicao, p.nossoNumeroT.largura);
    // The prefix completes a number: a blank field or one of zeros carries
    // none, and with the prefix it would read as one.
    const bool semNumero = LerNossoNumeroRegistro(campo, comDigito).numero.isEmpty();
    const bool comPrefixo = !semNumero && !doBloco && !r.prefixoNossoNumero240.isEmpty();
    o.nossoNumero = comPrefixo ? r.prefixoNossoNumero240 + campo : campo;
    if (comPrefixo) o.nossoNumeroSemPrefixo = campo;
    o.documento = textoRetorno(t, p.documentoT.posicao, p.documentoT.largura);
    o.vencimento = dataRetorno(t, p.vencimentoT, 8, QDate());
    const std::optional<Currency> nominal = centavosRetorno(t, p.valorT, 15, false);
    o.invalido = !nominal;
    o.valorNominal = nominal.value_or(Currency());
}

}

QList<OcorrenciaRetorno> LerOcorrencias(const QList<LinhaArquivo>& linhas, const ContaCobranca& conta, Familia familia,
                                        JanelaCobranca janela, bool nf07, const QDate& hoje)
{
    QList<OcorrenciaRetorno> r;
    if (linhas.isEmpty()) return r;
    const ArquivoRetornoBanco& banco = retornoDaConta(conta);
    if (familia == Familia::CNAB400) {
        for (int i = 1; i < linhas.size(); ++i) {
            const QString& l = linhas[i].texto;
            if (l.startsWith(u'9') || l.startsWith(u"02RETORNO"_qs)) continue;
            OcorrenciaRetorno o = lerRegistro400(l, banco, janela, hoje);
            o.linha = linhas[i].numero;
            o.numeroTitulo = numeroDoDocumento(o.documento);
            r << o;
        }
        return r;
    }
    if (familia != Familia::CNAB240 || linhas.first().texto.startsWith(u"02RETORNO"_qs)) return r;
    const bool comDigito = NossoNumeroComDigito(conta, familia, janela);
    for (int i = 1; i < linhas.size(); ++i) {
        const QString& t = linhas[i].texto;
        if (campoRetorno(t, 14, 1) != u"T") continue;
        OcorrenciaRetorno o;
        o.linha = linhas[i].numero;
        lerSegmentoT(o, t, banco, conta, janela, comDigito);
        o.numeroTitulo = numeroDoDocumento(o.documento);
        if (i + 1 < linhas.size() && campoRetorno(linhas[i + 1].texto, 14, 1) == u"U") {
            const QString& u = linhas[++i].texto;
            o.codigo = campoRetorno(u, 16, 2);
            const std::optional<Currency> pago = centavosRetorno(u, 93, 15, false);
            if (!pago) o.invalido = true;
            o.valorPago = pago.value_or(Currency());
            const QDate ocorrencia = dataRetorno(u, 138, 8, hoje);
            o.credito = dataRetorno(u, 146, 8, hoje);
            o.pagamento = nf07 ? ocorrencia : o.credito;
        } else {
            // A T segment without its U: nothing tells what happened.
            o.codigo = campoRetorno(t, 16, 2);
            o.invalido = true;
        }
        r << o;
    }
    return r;
}

Classe ClasseDoCodigo(const QString& codigo, Familia familia, JanelaCobranca janela, bool hsbc)
{
    if (codigo == u"02") return Classe::Entrada;
    if (codigo == u"03") return Classe::Recusa;
    if (janela == JanelaCobranca::Contratos) {
        static const QStringList ignorados = {u"23"_qs, u"10"_qs, u"24"_qs, u"09"_qs, u"12"_qs, u"96"_qs, u"21"_qs};
        static const QStringList baixa400 = {u"06"_qs, u"15"_qs, u"16"_qs, u"90"_qs, u"08"_qs, u"99"_qs};
        static const QStringList baixa240 = {u"06"_qs, u"15"_qs, u"90"_qs, u"08"_qs, u"99"_qs};
        if (ignorados.contains(codigo)) return Classe::Ignorada;
        if ((familia == Familia::CNAB400 ? baixa400 : baixa240).contains(codigo)) return Classe::Baixa;
        return Classe::NaoIdentificada;
    }
    static const QStringList ignorados = {u"23"_qs, u"10"_qs, u"24"_qs, u"09"_qs, u"12"_qs, u"16"_qs, u"96"_qs};
    static const QStringList baixa = {u"06"_qs, u"90"_qs, u"08"_qs, u"99"_qs, u"17"_qs};
    static const QStringList hsbc240 = {u"07"_qs, u"31"_qs, u"32"_qs, u"33"_qs, u"36"_qs, u"38"_qs, u"39"_qs};
    if (ignorados.contains(codigo)) return Classe::Ignorada;
    if (baixa.contains(codigo) || (familia == Familia::CNAB240 && codigo == u"15")) return Classe::Baixa;
    if (hsbc && familia == Familia::CNAB240 && hsbc240.contains(codigo)) return Classe::Baixa;
    return Classe::NaoIdentificada;
}

// ---------------------------------------------------------------- matching

namespace {

// The number on a title that starts the search for the record's: the same
// number, and the same check digit when both carry one (a record without
// its digit starts at the title stored with it).
bool comecaNoTitulo(const NossoNumeroLido& registro, const TituloRetorno& t)
{
    if (registro.numero.isEmpty()) return false;
    for (const NossoNumeroLido& l : t.leiturasNN) {
        if (l.numero != registro.numero) continue;
        if (l.alternativa && l.largura != registro.largura) continue;
        if (registro.digito.isEmpty() || l.digito.isEmpty() || registro.digito == l.digito) return true;
    }
    return false;
}

// Whether a title's number is the record's, for the settlement's rule: the
// same number with the same check digit (or none on both sides).
bool mesmoNossoNumero(const NossoNumeroLido& registro, const TituloRetorno& t)
{
    if (registro.numero.isEmpty()) return false;
    for (const NossoNumeroLido& l : t.leiturasNN) {
        if (l.alternativa && l.largura != registro.largura) continue;
        if (l.numero == registro.numero && l.digito == registro.digito) return true;
    }
    return false;
}

// The account's open titles with the ways records find them, built once
// per run.
class IndiceTitulos {
public:
    explicit IndiceTitulos(QList<TituloRetorno>& t) : m_t(t)
    {
        for (int i = 0; i < m_t.size(); ++i) {
            for (const NossoNumeroLido& l : m_t[i].leiturasNN)
                if (!l.numero.isEmpty()) {
                    std::vector<int>& v = m_nn[l.numero];
                    if (v.empty() || v.back() != i) v.push_back(i);   // list order
                }
            m_doc[m_t[i].documento].push_back(i);   // in the list's order
            m_chave2.emplace(m_t[i].chave2, i);
        }
    }

    // The title still open the record's number starts at: the first (list
    // order) that carries the number with the record's check digit, else
    // the first that carries the number; -1 when none does.
    int PorNumero(const NossoNumeroLido& registro) const
    {
        auto it = m_nn.find(registro.numero);
        if (registro.numero.isEmpty() || it == m_nn.end()) return -1;
        int primeiro = -1;
        for (int i : it->second) {
            if (m_t[i].baixadoNaExecucao || !comecaNoTitulo(registro, m_t[i])) continue;
            if (mesmoNossoNumero(registro, m_t[i])) return i;
            if (primeiro < 0) primeiro = i;
        }
        return primeiro;
    }
    // The titles that carry exactly the record's number, in list order,
    // also those this run settled.
    QList<int> ComMesmoNumero(const NossoNumeroLido& registro) const
    {
        QList<int> r;
        auto it = m_nn.find(registro.numero);
        if (registro.numero.isEmpty() || it == m_nn.end()) return r;
        for (int i : it->second)
            if (mesmoNossoNumero(registro, m_t[i])) r << i;
        return r;
    }
    int PorDocumento(const QString& doc) const
    {
        auto it = m_doc.find(doc);
        if (it == m_doc.end()) return -1;
        // The first one left in the list: settled ones left it.
        for (int i : it->second)
            if (!m_t[i].baixadoNaExecucao) return i;
        return -1;
    }
    // Whether a title of the list (also one this run settled) carries the
    // number, with the record's check digit where both have one.
    bool CarregaNumero(const NossoNumeroLido& registro) const
    {
        auto it = m_nn.find(registro.numero);
        if (registro.numero.isEmpty() || it == m_nn.end()) return false;
        for (int i : it->second)
            if (comecaNoTitulo(registro, m_t[i])) return true;
        return false;
    }
    // The titles a record may be of: those carrying its number and those of
    // its document (contracts: its key), in the list's order, each once.
    std::vector<int> Candidatos(const OcorrenciaRetorno& o, const NossoNumeroLido& registro, bool contrato) const
    {
        std::vector<int> r;
        if (!registro.numero.isEmpty())
            if (auto it = m_nn.find(registro.numero); it != m_nn.end()) r = it->second;
        if (contrato) {
            if (auto it = m_chave2.find(o.numeroTitulo); it != m_chave2.end()) r.push_back(it->second);
        } else if (auto it = m_doc.find(o.documento); it != m_doc.end()) {
            r.insert(r.end(), it->second.begin(), it->second.end());
        }
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        return r;
    }
    int PorChave2(qint64 chave2) const
    {
        auto it = m_chave2.find(chave2);
        return (it == m_chave2.end() || m_t[it->second].baixadoNaExecucao) ? -1 : it->second;
    }
    int Tamanho() const { return int(m_t.size()); }
    const TituloRetorno& operator[](int i) const { return m_t[i]; }

private:
    QList<TituloRetorno>& m_t;
    std::unordered_map<QString, std::vector<int>> m_nn, m_doc;
    std::unordered_map<qint64, int> m_chave2;
};

bool confereVencimentoValor(const TituloRetorno& t, const OcorrenciaRetorno& o)
{
    if (!o.vencimento.isValid()) return t.valor.cents() == o.valorNominal.cents();
    return t.vencimento == o.vencimento && t.valor.cents() == o.valorNominal.cents();
}

bool confereTitulo(const TituloRetorno& t, const OcorrenciaRetorno& o, const NossoNumeroLido& nn, bool regraNN)
{
    if (regraNN && mesmoNossoNumero(nn, t)) return true;
    return confereVencimentoValor(t, o);
}

// From the start title on, the first title that matches; -1 when none.
int buscarAPartir(const IndiceTitulos& indice, int inicio, const OcorrenciaRetorno& o, const NossoNumeroLido& nn,
                  bool regraNN)
{
    if (inicio < 0) return -1;
    for (int i = inicio; i < indice.Tamanho(); ++i) {
        if (indice[i].baixadoNaExecucao) continue;
        if (confereTitulo(indice[i], o, nn, regraNN)) return i;
        if (o.documento.isEmpty()) return -1;
    }
    return -1;
}

// The title a record acts on; -1 when none. A settlement whose number
// several titles carry is not decided by the number (`repetido`): of those
// still open, the one whose due date and value are the record's.
int casarTitulo(const IndiceTitulos& indice, const OcorrenciaRetorno& o, const NossoNumeroLido& nn, Classe classe,
                Familia familia, JanelaCobranca janela, bool* repetido)
{
    const bool baixa = classe == Classe::Baixa;
    const bool contrato = janela == JanelaCobranca::Contratos;
    if (contrato && (familia == Familia::CNAB400 || !baixa)) {
        const int i = indice.PorChave2(o.numeroTitulo);
        return (i >= 0 && confereVencimentoValor(indice[i], o)) ? i : -1;
    }
    if (baixa) {
        const QList<int> mesmos = indice.ComMesmoNumero(nn);
        *repetido = mesmos.size() > 1;
        if (*repetido) {
            for (int i : mesmos)
                if (!indice[i].baixadoNaExecucao && confereVencimentoValor(indice[i], o)) return i;
            return -1;
        }
    }
    int inicio = indice.PorNumero(nn);
    if (inicio < 0) inicio = contrato ? indice.PorChave2(o.numeroTitulo) : indice.PorDocumento(o.documento);
    return buscarAPartir(indice, inicio, o, nn, baixa);
}

// Whether a settlement record is of a title already settled: tested as an
// open title would be (starting at it by number or by its document, or its
// key for contracts), or with the value the settlement wrote into it.
bool tituloJaBaixado(const TituloRetorno& t, const OcorrenciaRetorno& o, const NossoNumeroLido& nn, bool contrato,
                     bool regraNN, bool comValorPago)
{
    const bool inicio = comecaNoTitulo(nn, t) || (contrato ? t.chave2 == o.numeroTitulo : t.documento == o.documento);
    if (!inicio) return false;
    if ((regraNN && mesmoNossoNumero(nn, t)) || confereVencimentoValor(t, o)) return true;
    return comValorPago && (!o.vencimento.isValid() || t.vencimento == o.vencimento)
        && t.valor.cents() == o.valorPago.cents();
}

// The account's titles settled before this run, read once, the first time
// a settlement record finds no open title: a file read again is as quick
// as the first reading, whatever the account's history.
class TitulosBaixados {
public:
    TitulosBaixados(db::Database& banco, const ContextoRetorno& c) : m_banco(banco), m_c(c) {}

    // Whether a settlement record is of one of them: the titles carrying
    // the record's number, or of its document (contracts: its key), tested
    // as tituloJaBaixado says.
    bool Contem(const OcorrenciaRetorno& o, const NossoNumeroLido& nn, bool regraNN)
    {
        const bool contrato = m_c.janela == JanelaCobranca::Contratos;
        if (nn.numero.isEmpty() && (contrato ? o.numeroTitulo == 0 : o.documento.isEmpty())) return false;
        ler();
        const auto testa = [&](const std::vector<int>* v) {
            if (!v) return false;
            for (int i : *v)
                if (tituloJaBaixado(m_t[i], o, nn, contrato, regraNN, true)) return true;
            return false;
        };
        if (!nn.numero.isEmpty()) {
            auto it = m_nn.find(nn.numero);
            if (it != m_nn.end() && testa(&it->second)) return true;
        }
        if (contrato) {
            auto it = m_chave2.find(o.numeroTitulo);
            return it != m_chave2.end() && testa(&it->second);
        }
        auto it = m_doc.find(o.documento);
        return it != m_doc.end() && testa(&it->second);
    }
    // Whether one of them carries the number (with the record's check digit
    // where both have one).
    bool CarregaNumero(const NossoNumeroLido& nn)
    {
        if (nn.numero.isEmpty()) return false;
        ler();
        auto it = m_nn.find(nn.numero);
        if (it == m_nn.end()) return false;
        for (int i : it->second)
            if (comecaNoTitulo(nn, m_t[i])) return true;
        return false;
    }

private:
    void ler()
    {
        if (m_lido) return;
        m_lido = true;
        const db::Backend b = m_banco.backend();
        const bool contrato = m_c.janela == JanelaCobranca::Contratos;
        db::sql::Statement q =
            contrato ? db::sql::exec(m_banco,
                                     QStringLiteral("SELECT NossoNumero, Vencimento, Valor, Chave2, Documento FROM Contratos "
                                                    "WHERE Portador = ? AND Recebimento IS NOT NULL"),
                                     {m_c.conta.Operacao})
                     : db::sql::exec(m_banco,
                                     QStringLiteral("SELECT NossoNumero, Vencimento, Valor, Chave2, Documento FROM CAReceber "
                                                    "WHERE Portador = ? AND Recebimento IS NOT NULL AND Cancelado = 'F'"),
                                     {m_c.conta.Operacao});
        const bool comDigito = NossoNumeroComDigito(m_c.conta, m_c.familia, m_c.janela);
        while (q->next()) {
            TituloRetorno t;
            t.nossoNumero = q->value(0).toString();
            t.leiturasNN = LeiturasNossoNumeroTitulo(t.nossoNumero, comDigito);
            t.vencimento = db::sql::fromDb(b, db::FieldType::Date, q->value(1)).toDate();
            t.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(2)).toLongLong());
            t.chave2 = q->value(3).toLongLong();
            t.documento = q->value(4).toString();
            const int i = int(m_t.size());
            for (const NossoNumeroLido& l : t.leiturasNN) {
                std::vector<int>& v = m_nn[l.numero];
                if (v.empty() || v.back() != i) v.push_back(i);
            }
            m_doc[t.documento].push_back(i);
            m_chave2[t.chave2].push_back(i);
            m_t.push_back(std::move(t));
        }
        db::sql::checkFetch(*q);
    }

    db::Database& m_banco;
    const ContextoRetorno& m_c;
    bool m_lido = false;
    std::vector<TituloRetorno> m_t;
    std::unordered_map<QString, std::vector<int>> m_nn, m_doc;
    std::unordered_map<qint64, std::vector<int>> m_chave2;
};

QList<TituloRetorno> lerTitulosAbertos(db::Database& banco, const ContextoRetorno& c)
{
    const db::Backend b = banco.backend();
    const bool contrato = c.janela == JanelaCobranca::Contratos;
    const bool comDigito = NossoNumeroComDigito(c.conta, c.familia, c.janela);
    db::sql::Statement q =
        contrato
            ? db::sql::exec(banco,
                            QStringLiteral("SELECT c.Chave2, c.Chave, c.Documento, c.NossoNumero, c.Emissao, c.Vencimento, "
                                           "c.Valor, cl.Nome, c.PlanoContas, cl.Nome FROM Contratos c "
                                           "LEFT JOIN Cad_Clientes cl ON cl.Cliente = c.Cliente "
                                           "WHERE c.Portador = ? AND c.Recebimento IS NULL "
                                           "ORDER BY c.Vencimento, c.Chave2"),
                            {c.conta.Operacao})
            : db::sql::exec(
                  banco,
                  QStringLiteral("SELECT c.Chave2, c.Chave, c.Documento, c.NossoNumero, c.Emissao, c.Vencimento, c.Valor, "
                                 "cl.Nome, cl.PlanoContas, cl2.Nome FROM CAReceber c "
                                 "LEFT JOIN Cad_Clientes cl ON cl.Cliente = c.Cliente "
                                 "LEFT JOIN Vendas v ON v.Chave = c.Chave AND (c.Criador = 'V' OR c.Criador = 'C' "
                                 "OR c.Criador IS NULL) "
                                 "LEFT JOIN Cad_Clientes cl2 ON cl2.Cliente = v.Cliente2 "
                                 "WHERE c.Portador = ? AND c.Recebimento IS NULL AND c.Cancelado = 'F' "
                                 "ORDER BY c.Documento, c.NossoNumero, c.Chave2"),
                  {c.conta.Operacao});
    QList<TituloRetorno> r;
    while (q->next()) {
        TituloRetorno t;
        t.chave2 = q->value(0).toLongLong();
        t.chave = q->value(1).toString();
        t.documento = q->value(2).toString();
        t.nossoNumero = q->value(3).toString();
        t.leiturasNN = LeiturasNossoNumeroTitulo(t.nossoNumero, comDigito);
        t.emissao = db::sql::fromDb(b, db::FieldType::Date, q->value(4)).toDate();
        t.vencimento = db::sql::fromDb(b, db::FieldType::Date, q->value(5)).toDate();
        t.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(6)).toLongLong());
        t.nome = q->value(7).toString();
        t.planoContas = q->value(8).toString();
        if (!contrato) t.nome2 = q->value(9).toString();
        r << t;
    }
    db::sql::checkFetch(*q);
    return r;
}

QHash<QString, QString> lerDescricoesOcorrencias(db::Database& banco, const QString& operacao)
{
    QHash<QString, QString> r;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Ocorrencia, Descricao FROM OcorrenciasCobranca WHERE Operacao = ?"), {operacao});
    while (q->next()) r.insert(q->value(0).toString(), q->value(1).toString());
    db::sql::checkFetch(*q);
    return r;
}

// Digits and the separators a bank's number is written with, within the
// column; Bradesco's check digit may be "P".
bool nossoNumeroGravavel(const QString& nn, bool comP)
{
    if (nn.isEmpty() || nn.size() > 20) return false;
    for (int i = 0; i < nn.size(); ++i) {
        const QChar ch = nn[i];
        if (comP && i == nn.size() - 1 && ch == u'P') continue;
        if (!(ch >= u'0' && ch <= u'9') && ch != u'-' && ch != u'.' && ch != u'/' && ch != u' ') return false;
    }
    return true;
}

// A record left unapplied as the closing message names it.
QString registroNaoAplicado(const OcorrenciaRetorno& o, const QString& porque)
{
    QString t = QStringLiteral("linha %1, ocorrência %2").arg(o.linha).arg(o.codigo);
    if (!o.documento.isEmpty()) t += QStringLiteral(", documento \"%1\"").arg(o.documento);
    if (!o.nossoNumero.isEmpty()) t += QStringLiteral(", nosso número \"%1\"").arg(o.nossoNumero);
    t += QStringLiteral(", valor ") + moedaRetorno(o.valorNominal);
    if (o.valorPago.raw() != 0) t += QStringLiteral(", pago ") + moedaRetorno(o.valorPago);
    return t + QStringLiteral(": ") + porque;
}

QString detalheAviso(const OcorrenciaRetorno& o)
{
    return QStringLiteral("\n\nDocumento: ") + o.documento + QStringLiteral("\nVencimento: ") + textoData(o.vencimento).trimmed()
        + QStringLiteral("\nValor: ") + moedaRetorno(o.valorNominal);
}

}

PlanoRetorno Preparar(db::Database& banco, const ContextoRetorno& c, const QList<OcorrenciaRetorno>& registros,
                      const std::function<void(const QString&)>& avisar)
{
    PlanoRetorno plano;
    plano.titulos = lerTitulosAbertos(banco, c);
    const IndiceTitulos indice(plano.titulos);
    const bool contrato = c.janela == JanelaCobranca::Contratos;
    const bool de240 = c.familia == Familia::CNAB240;
    const QHash<QString, QString> descricoes =
        (de240 && !contrato) ? lerDescricoesOcorrencias(banco, c.conta.Operacao) : QHash<QString, QString>();
    const ArquivoRetornoBanco& bancoConta = retornoDaConta(c.conta);
    const bool hsbc = bancoConta.baixasHSBC;
    const bool podeDiminuir = acoes::Tem(AcaoGuardada::DiminuirContrato);

    const bool comDigito = NossoNumeroComDigito(c.conta, c.familia, c.janela);
    TitulosBaixados baixados(banco, c);

    for (const OcorrenciaRetorno& o : registros) {
        ++plano.registros;
        NossoNumeroLido nn = LerNossoNumeroRegistro(o.nossoNumero, comDigito);
        // The bank's prefix completes the number of one form of slip (Caixa's
        // "14000": a short agreement's seventeen digits); a number of
        // another form no title carries with it is read as the bank wrote it.
        if (!o.nossoNumeroSemPrefixo.isEmpty() && !indice.CarregaNumero(nn) && !baixados.CarregaNumero(nn)) {
            const NossoNumeroLido semPrefixo = LerNossoNumeroRegistro(o.nossoNumeroSemPrefixo, comDigito);
            if (indice.CarregaNumero(semPrefixo) || baixados.CarregaNumero(semPrefixo)) nn = semPrefixo;
        }
        QString nnLista = o.nossoNumero;
        if (de240 && !contrato) nnLista = nnLista.leftJustified(18, u' ');
        QString coluna = o.codigo;
        if (de240 && !contrato) coluna = descricoes.value(o.codigo, o.codigo);
        QString linha = textoData(o.vencimento) + u' ' + o.documento.leftJustified(10, u' ') + u' ' + nnLista + u' '
            + textoData(o.pagamento) + u' ' + moedaRetorno(o.valorNominal).rightJustified(11, u' ') + u' '
            + moedaRetorno(o.valorPago).rightJustified(11, u' ') + QString(7, u' ') + coluna;
        const auto listar = [&](const QString& nota) {
            plano.linhasLista << (nota.isEmpty() ? linha : linha + QStringLiteral("  ") + nota);
            // A title settled before is no fault of the file.
            if (!nota.isEmpty() && nota != NotaJaBaixado) plano.naoAplicados << registroNaoAplicado(o, nota);
        };
        if (o.invalido) {
            listar(NotaRegistroInvalido);
            continue;
        }
        const Classe classe = ClasseDoCodigo(o.codigo, c.familia, c.janela, hsbc);
        switch (classe) {
        case Classe::Ignorada:
            listar({});
            break;
        case Classe::NaoIdentificada:
            listar({});
            avisar(o.codigo + QStringLiteral(" Operação não identificada no título:") + detalheAviso(o));
            break;
        case Classe::Entrada:
        case Classe::Recusa: {
            if (classe == Classe::Entrada) plano.totalEntrada += o.valorNominal;
            bool repetido = false;
            const int i = casarTitulo(indice, o, nn, classe, c.familia, c.janela, &repetido);
            if (i < 0) {
                listar(NotaNaoEncontrado);
                break;
            }
            // A number of zeros is none: the title keeps the one it has.
            if (classe == Classe::Entrada
                && (nn.numero.isEmpty() || !nossoNumeroGravavel(o.nossoNumero, bancoConta.nossoNumeroComP))) {
                listar(NotaNossoNumeroInvalido);
                break;
            }
            listar({});
            if (classe == Classe::Recusa) avisar(QStringLiteral("Título recusado:") + detalheAviso(o));
            AcaoRetorno a{classe, i, o, {}, {}};
            // The bank confirms the number the title already holds: the
            // title keeps it as its slip prints it, so the next copy is the
            // same paper; another number is the bank's and replaces it.
            const TituloRetorno& t = plano.titulos[i];
            a.nossoNumero = comecaNoTitulo(nn, t) ? t.nossoNumero : o.nossoNumero;
            plano.acoes << a;
            break;
        }
        case Classe::Baixa: {
            plano.totalRecebido += o.valorPago;
            AcaoRetorno a{classe, -1, o, {}, {}};
            if (contrato) {
                a.dataBaixa = a.dataCaixa = c.hoje;
            } else {
                a.dataBaixa = o.pagamento.isValid() ? o.pagamento : o.credito;
                if (!a.dataBaixa.isValid()) {
                    listar(NotaDataInvalida);
                    break;
                }
                a.dataCaixa = (c.nf07 && o.credito.isValid()) ? o.credito : a.dataBaixa;
            }
            bool repetido = false;
            a.titulo = casarTitulo(indice, o, nn, classe, c.familia, c.janela, &repetido);
            if (a.titulo < 0) {
                // A title settled earlier in this file or in a run before is
                // no fault of the file.
                const auto baixadoAgora = [&](int i) {
                    const TituloRetorno& t = plano.titulos[i];
                    return t.baixadoNaExecucao && tituloJaBaixado(t, o, nn, contrato, !repetido, false);
                };
                const std::vector<int> candidatos = indice.Candidatos(o, nn, contrato);
                const bool baixado = std::any_of(candidatos.cbegin(), candidatos.cend(), baixadoAgora)
                    || baixados.Contem(o, nn, !repetido);
                listar(baixado ? NotaJaBaixado : repetido ? NotaNumeroEmVariosTitulos : NotaNaoEncontrado);
                break;
            }
            listar({});
            TituloRetorno& t = plano.titulos[a.titulo];
            if (contrato && o.valorPago < t.valor && !podeDiminuir) {
                plano.recusa = receivables::MensagemDiminuirContrato;
                return plano;
            }
            t.baixadoNaExecucao = true;
            plano.acoes << a;
            break;
        }
        }
    }
    return plano;
}

// ---------------------------------------------------------------- applying

namespace {

// The title the reading matched, as it was read: still open, of the same
// value. Settled or changed at another workstation while the file was
// read: db::Stale, and nothing of the file is applied.
void exigirTituloLido(db::Database& banco, const QString& tabela, const TituloRetorno& t)
{
    if (!db::Schema::find(tabela)) receivables::DeclararTabelas();
    db::Expect(banco, tabela)
        .equals(QStringLiteral("Chave2"), t.chave2)
        .isNull(QStringLiteral("Recebimento"))
        .equals(QStringLiteral("Valor"), QVariant::fromValue(t.valor))
        .lock();
}

void baixarTituloReceber(db::Database& banco, const ContextoRetorno& c, const TituloRetorno& t, const AcaoRetorno& a)
{
    exigirTituloLido(banco, QStringLiteral("CAReceber"), t);
    const Currency pago = a.o.valorPago;
    core::LancamentoCaixa base;
    base.chave2 = t.chave;
    base.despesaDoItem = t.planoContas;
    base.auditoria = kAuditoriaRetorno;
    base.origem = QStringLiteral("CAR");
    if (pago > t.valor) {
        core::LancamentoCaixa l = base;
        l.data = t.emissao;
        l.competencia = t.emissao;
        l.documento = t.documento;
        l.historico = kHistoricoAtualizacao;
        l.valor = pago - t.valor;
        l.operacao = QStringLiteral("01");
        core::LancarCaixa(banco, l);
        l.competencia = {};
        l.valor = t.valor - pago;
        core::LancarCaixa(banco, l);
    }
    core::LancamentoCaixa l = base;
    l.chave3 = t.chave2;
    l.data = a.dataCaixa;
    l.competencia = t.emissao;
    l.documento = t.documento;
    l.historico = t.documento + QStringLiteral(" - ") + t.nome;
    if (!t.nome2.isEmpty() && t.nome2 != t.nome) l.historico2 = t.documento + QStringLiteral(" - ") + t.nome2;
    l.valor = pago;
    l.operacao = c.conta.Operacao;
    core::LancarCaixa(banco, l);

    car::MarcarRecebido(banco, t.chave2, pago, a.dataBaixa, kResponsavelRetorno);
    core::RegistrarLogSeguranca(banco, QStringLiteral("CAR"), t.documento, QStringLiteral("Baixando"), QString());
}


void baixarTituloContrato(db::Database& banco, const ContextoRetorno& c, const TituloRetorno& t, const AcaoRetorno& a)
{
    exigirTituloLido(banco, QStringLiteral("Contratos"), t);
    const Currency pago = a.o.valorPago;
    core::LancamentoCaixa base;
    base.chave2 = t.chave;
    base.chave3 = t.chave2;
    base.auditoria = kAuditoriaRetorno;
    base.origem = receivables::OrigemCaixaContrato;
    if (pago != t.valor) {
        core::LancamentoCaixa l = base;
        l.data = t.emissao;
        l.documento = t.documento;
        l.historico = kHistoricoAtualizacao;
        l.operacao = QStringLiteral("01");
        l.valor = pago - t.valor;
        l.despesaEscolhida = QStringLiteral("01");
        core::LancarCaixa(banco, l);
        l.valor = t.valor - pago;
        l.despesaEscolhida = core::DespesaAutomatica;
        core::LancarCaixa(banco, l);
    }
    core::LancamentoCaixa l = base;
    l.data = a.dataCaixa;
    l.historico = t.documento + QStringLiteral(" - ") + t.nome;
    l.valor = pago;
    l.operacao = c.conta.Operacao;
    l.despesaEscolhida = core::DespesaAutomatica;
    core::LancarCaixa(banco, l);

    EditarTituloContrato(banco, t.chave2, [&](receivables::TabelaContratos& tab) {
        tab.FieldByName(QStringLiteral("Valor")).SetAsCurrency(pago);
        tab.FieldByName(QStringLiteral("Recebimento")).SetAsDate(a.dataBaixa);
    });
    receivables::LancarEstoqueContrato(banco, t.chave2, a.dataBaixa, pago);
}

}

void Aplicar(db::Database& banco, const ContextoRetorno& c, const PlanoRetorno& plano,
             const std::function<void(int feitos)>& passo)
{
    const bool contrato = c.janela == JanelaCobranca::Contratos;
    db::inTransaction(banco, [&] {
        int feitos = 0;
        for (const AcaoRetorno& a : plano.acoes) {
            const TituloRetorno& t = plano.titulos[a.titulo];
            switch (a.classe) {
            case Classe::Entrada:
                if (contrato)
                    EditarTituloContrato(banco, t.chave2, [&](receivables::TabelaContratos& tab) {
                        tab.FieldByName(QStringLiteral("NossoNumero")).SetAsString(a.nossoNumero);
                    });
                else
                    car::MarcarEntradaNoBanco(banco, t.chave2, QStringLiteral("Ocorr.: ") + a.o.codigo, a.nossoNumero);
                break;
            case Classe::Recusa:
                if (contrato) db::sql::exec(banco, QStringLiteral("UPDATE Contratos SET Cobranca = NULL WHERE Chave2 = ?"), {t.chave2});
                else car::RetirarDaCobranca(banco, t.chave2);
                break;
            case Classe::Baixa:
                if (contrato) baixarTituloContrato(banco, c, t, a);
                else baixarTituloReceber(banco, c, t, a);
                break;
            default:
                break;
            }
            if (passo) passo(++feitos);
        }
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO RetornosProcessados (Operacao, Arquivo, SHA256, Data, Login) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {c.conta.Operacao, c.nomeArquivo.right(255), QString::fromLatin1(c.sha256),
                       db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime::currentDateTime()),
                       UsuarioLogado().left(50)});
    });
}

// ---------------------------------------------------------------- list

QString MensagemFinal(const PlanoRetorno& plano, const QString& caminhoLista)
{
    const qsizetype n = plano.naoAplicados.size();
    if (n == 0) return MensagemSucesso;
    // The first ones name the fault; the list holds every one.
    constexpr qsizetype kMostrados = 10;
    QString t = InicioMensagemNaoAplicados
        + (n == 1 ? QStringLiteral("1 registro do arquivo não foi aplicado a nenhum título:")
                  : QStringLiteral("%1 registros do arquivo não foram aplicados a nenhum título:").arg(n))
        + QStringLiteral("\n");
    for (qsizetype i = 0; i < n && i < kMostrados; ++i) t += QStringLiteral("\n- ") + plano.naoAplicados[i];
    if (n > kMostrados) t += QStringLiteral("\n... e mais %1.").arg(n - kMostrados);
    return t + QStringLiteral("\n\nConfira-os na lista %1.").arg(QDir::toNativeSeparators(caminhoLista));
}

QString NomeLista(const QString& operacao, const QDate& hoje)
{
    return QStringLiteral("Ret") + operacao + hoje.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

QByteArray TextoLista(const ContextoRetorno& c, const PlanoRetorno& plano)
{
    const bool larga = retornoDaConta(c.conta).listaLarga;
    QStringList l;
    l << (larga ? QStringLiteral("Vencimento Documento  NumeroBanco       Recebimento       Valor   Recebido Operação")
                : QStringLiteral("Vencimento Documento  NumeroBanco  Recebimento       Valor   Recebido Operação"));
    l << plano.linhasLista;
    l << QStringLiteral("\r");
    l << QStringLiteral("Total da entrada = ") + moedaRetorno(plano.totalEntrada);
    l << QStringLiteral("Total recebido = ") + moedaRetorno(plano.totalRecebido);
    return cp1252::encode(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

std::optional<ProcessamentoAnterior> ProcessadoAntes(db::Database& banco, const QString& operacao,
                                                     const QByteArray& sha256)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Data, Login FROM RetornosProcessados WHERE Operacao = ? AND SHA256 = ? ORDER BY Data DESC"),
        {operacao, QString::fromLatin1(sha256)});
    if (!q->next()) {
        db::sql::checkFetch(*q);
        return std::nullopt;
    }
    ProcessamentoAnterior p;
    p.data = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, q->value(0)).toDateTime();
    p.login = q->value(1).toString();
    return p;
}

}
