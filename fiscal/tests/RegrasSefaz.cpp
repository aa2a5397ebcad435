/*
 * Checks the XML of a CT-e, an MDF-e or a correction letter against tax-authority rules and
 * returns one line of text for each rule broken, so an empty list means that none of the checked
 * rules failed. Verificar reads the root's name and hands the bytes to the matching verifier,
 * which parses them again into a tree of No and refuses a document without the groups it needs.
 * From there the findings gather in one list passed through the helpers, and a failure does not
 * stop the later rules. Contexto brings what the XML cannot tell, such as the time of reception.
 * VerificarPasta applies all this to a folder.
 */
#include "RegrasSefaz.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <memory>

namespace regrassefaz {

namespace {

// The document as a tree of elements.
struct No {
    QString nome;
    // The element's own characters only, not those of its children; for an element that holds
    // others this may be just the indentation between them.
    QString texto;
    QHash<QString, QString> atributos;
    QList<std::shared_ptr<No>> filhos;

    const No* filho(const QString& n) const
    {
        for (const auto& f : filhos)
            if (f->nome == n) return f.get();
        return nullptr;
    }
    // The element at a path of child names ("ide/toma3/toma"); null when absent.
    const No* em(const QString& caminho) const
    {
        const No* no = this;
        for (const QString& parte : caminho.split(u'/')) {
            no = no->filho(parte);
            if (!no) return nullptr;
        }
        return no;
    }
    // An absent element and an empty one both give an empty string. Where the difference matters,
    // as for the taker's IE, ask tem as well.
    QString valor(const QString& caminho) const
    {
        const No* no = em(caminho);
        return no ? no->texto : QString();
    }
    bool tem(const QString& caminho) const { return em(caminho) != nullptr; }
    // Every element of that name below this one, in document order.
    void todos(const QString& n, QList<const No*>& r) const
    {
        // Goes down into a matching element too, so matches nested in one another are all found.
        for (const auto& f : filhos) {
            if (f->nome == n) r << f.get();
            f->todos(n, r);
        }
    }
    QList<const No*> todos(const QString& n) const
    {
        QList<const No*> r;
        todos(n, r);
        return r;
    }
};

// Builds the tree in one pass, and returns null for text that is not well-formed XML.
std::shared_ptr<No> ler(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    std::shared_ptr<No> raiz;
    // The open elements, innermost last. The plain pointers stay valid because each element is
    // already held by its parent or by raiz before it is pushed.
    QList<No*> pilha;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto no = std::make_shared<No>();
            // The local name, without a namespace prefix, so the paths used by the rules need
            // none.
            no->nome = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes()) no->atributos.insert(a.name().toString(), a.value().toString());
            if (pilha.isEmpty()) raiz = no;
            else pilha.last()->filhos << no;
            pilha << no.get();
        } else if (r.isCharacters() && !pilha.isEmpty()) {
            // Added on, not assigned, because the reader may deliver one text in several pieces.
            pilha.last()->texto += r.text();
        } else if (r.isEndElement()) {
            pilha.removeLast();
        }
    }
    // An error ends the loop with a partly built tree, which is dropped so that no rule runs on
    // half a document.
    if (r.hasError()) return nullptr;
    return raiz;
}

// Each state with the two digits that begin its municipality codes and its document keys. A state
// not listed, "EX" among them, gives an empty string.
const QHash<QString, QString>& codigosUF()
{
    static const QHash<QString, QString> c = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
        {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
        {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
        {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
    return c;
}

// The check digit of a document key: weights 2 to 9 run from the right and start over, and
// remainders 0 and 1 give 0. For "12" the sum is 2×2 + 1×3 = 7, so the digit is 11 − 7 = 4. The
// text must hold digits only.
int mod11(const QString& digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

bool chaveValida(const QString& chave)
{
    static const QRegularExpression so44(QStringLiteral("^[0-9]{44}$"));
    // The pattern is tested first, so mod11 only ever sees digits; the first 43 must produce the
    // 44th.
    return so44.match(chave).hasMatch() && mod11(chave.left(43)) == chave.right(1).toInt();
}

// Multiplies the leading digits by the weights, one to one. The text must be at least as long as
// the list; digits beyond it are ignored, which is how the callers leave out the check digit being
// computed.
int somaPesos(const QString& d, const QList<int>& pesos)
{
    int s = 0;
    for (int i = 0; i < pesos.size(); ++i) s += d[i].digitValue() * pesos[i];
    return s;
}

// A decimal of the document as hundredths ("130.1" -> 13010).
qint64 centesimos(const QString& t)
{
    // Works in whole numbers to keep binary fractions out of the comparisons. One decimal is
    // padded, digits after the second are cut and not rounded ("130.129" gives 13012), and an
    // empty text gives 0.
    const QStringList p = t.trimmed().split(u'.');
    qint64 v = p.value(0).toLongLong() * 100;
    if (p.size() > 1) v += p[1].leftJustified(2, u'0').left(2).toLongLong();
    return v;
}

// a × b / 10000 rounded to the unit, halves to even (a, b in hundredths,
// result in hundredths: an amount times a percentage).
qint64 produtoPercentual(qint64 valor, qint64 taxa)
{
    // 130.10 at 6 % is 13010 × 600 / 10000 = 780 with 6000 left over, above the half, so 781
    // (7.81). At an exact half only an odd quotient goes up: 1.50 at 1 % becomes 2, 0.50 at 1 %
    // stays 0.
    const qint64 n = valor * taxa, d = 10000;
    qint64 q = n / d;
    const qint64 r = n % d;
    if (2 * r > d || (2 * r == d && q % 2 != 0)) ++q;
    return q;
}

// Puts back the two decimals, zero included: 7 gives "0.07".
QString mostrar(qint64 centesimos) { return QStringLiteral("%1.%2").arg(centesimos / 100).arg(centesimos % 100, 2, 10, QLatin1Char('0')); }

QDateTime dataHora(const QString& t) { return QDateTime::fromString(t, Qt::ISODate); }

// The party's tax numbers and its address's state.
void documentosDaParte(QStringList& f, const No* parte, const char* nome, const QString& endereco)
{
    // A party that is absent from the document is no finding here; whether it must be there is for
    // the other rules.
    if (!parte) return;
    const QString de = QString::fromLatin1(nome);
    const QString cnpj = parte->valor(QStringLiteral("CNPJ"));
    const QString cpf = parte->valor(QStringLiteral("CPF"));
    // An empty CNPJ element is accepted, while an empty CPF element is reported below.
    if (parte->tem(QStringLiteral("CNPJ")) && !cnpj.isEmpty() && !CNPJValido(cnpj))
        f << QStringLiteral("CNPJ: %1 %2 com dígito inválido").arg(de, cnpj);
    if (parte->tem(QStringLiteral("CPF")) && !CPFValido(cpf)) f << QStringLiteral("CPF: %1 %2 com dígito inválido").arg(de, cpf);
    const QString ie = parte->valor(QStringLiteral("IE"));
    const QString uf = endereco.isEmpty() ? QString() : parte->valor(endereco + QStringLiteral("/UF"));
    // "ISENTO" stands in place of a number and has no check digit to verify.
    if (!ie.isEmpty() && ie != u"ISENTO") {
        // A state for which IEValida has no rule returns no value, and that must not be taken for
        // a wrong number.
        if (const auto ok = IEValida(uf, ie); ok && !*ok) f << QStringLiteral("IE: %1 %2 (%3) com dígito inválido").arg(de, ie, uf);
    }
    if (!endereco.isEmpty()) {
        const QString cMun = parte->valor(endereco + QStringLiteral("/cMun"));
        // An address abroad has no state code to compare. When the address is missing, both sides
        // are empty and nothing is reported.
        if (uf != u"EX" && codigosUF().value(uf) != cMun.left(2))
            f << QStringLiteral("município: %1 em %2 com código %3").arg(de, uf, cMun);
    }
}

// Compares one municipality field of ide with its state field: "SP" requires a code beginning with
// 35. The field names go into the finding, so the same check serves sending, start and end of the
// trip.
void municipioDaUF(QStringList& f, const No* ide, const char* municipio, const char* uf)
{
    const QString cMun = ide->valor(QLatin1String(municipio));
    const QString estado = ide->valor(QLatin1String(uf));
    if (estado != u"EX" && codigosUF().value(estado) != cMun.left(2))
        f << QStringLiteral("município: %1 %2 fora de %3 %4").arg(QLatin1String(municipio), cMun, QLatin1String(uf), estado);
}

// The key of the document against its own fields.
void conferirChave(QStringList& f, const No* inf, const QString& prefixo, const QString& modelo, const QString& numero,
                   const QString& codigo)
{
    // The Id is the prefix followed by 44 digits: state 2, year and month 4, CNPJ 14, model 2,
    // series 3, number 9, one digit not compared here, numeric code 8 and check digit 1. The
    // parameters numero and codigo are names of elements in ide, not values.
    const QString id = inf->atributos.value(QStringLiteral("Id"));
    const QString chave = id.mid(prefixo.size());
    if (!id.startsWith(prefixo) || !chaveValida(chave)) {
        f << QStringLiteral("chave: Id %1 sem chave válida").arg(id);
        // Without a valid key the positions below mean nothing, and each of them would add a
        // misleading finding.
        return;
    }
    const No* ide = inf->filho(QStringLiteral("ide"));
    const QString dhEmi = ide->valor(QStringLiteral("dhEmi"));
    if (chave.left(2) != ide->valor(QStringLiteral("cUF"))) f << QStringLiteral("chave: cUF difere da chave");
    // A dhEmi that begins with 2026-03 must give "2603" in the key.
    if (chave.mid(2, 4) != dhEmi.mid(2, 2) + dhEmi.mid(5, 2))
        f << QStringLiteral("chave: AAMM %1 difere de dhEmi %2").arg(chave.mid(2, 4), dhEmi);
    if (chave.mid(6, 14) != inf->valor(QStringLiteral("emit/CNPJ"))) f << QStringLiteral("chave: CNPJ difere do emitente");
    if (chave.mid(20, 2) != modelo) f << QStringLiteral("chave: modelo %1").arg(chave.mid(20, 2));
    // Compared as numbers, because the key pads with zeros: "001" there matches a series of "1".
    // The document number below is treated likewise.
    if (chave.mid(22, 3).toInt() != ide->valor(QStringLiteral("serie")).toInt()) f << QStringLiteral("chave: série difere");
    if (chave.mid(25, 9).toLongLong() != ide->valor(numero).toLongLong()) f << QStringLiteral("chave: número difere");
    // Compared as text, so the element must keep its leading zeros and all eight digits.
    if (chave.mid(35, 8) != ide->valor(codigo)) f << QStringLiteral("chave: código numérico difere");
    if (chave.right(1) != ide->valor(QStringLiteral("cDV"))) f << QStringLiteral("chave: cDV difere");
}

// The environment the document declares is the one the library was called with.
void conferirAmbiente(QStringList& f, const No* raiz, const QString& suplemento, const QString& qr)
{
    const No* s = raiz->em(suplemento + u'/' + qr);
    // Without a QR code there is nothing to compare, and its absence is not reported here.
    if (!s) return;
    // The QR code's text is an address whose query carries its own tpAmb, written separately from
    // the one in ide.
    const QString ambienteQR = QUrlQuery(QUrl(s->texto).query()).queryItemValue(QStringLiteral("tpAmb"));
    const QString tpAmb = raiz->valor(raiz->nome == u"CTe" ? QStringLiteral("infCte/ide/tpAmb") : QStringLiteral("infMDFe/ide/tpAmb"));
    if (ambienteQR != tpAmb) f << QStringLiteral("ambiente: tpAmb %1 e QR-code %2").arg(tpAmb, ambienteQR);
}

void conferirData(QStringList& f, const QString& dhEmi, const Contexto& c)
{
    // Without a time of reception the date rules are left out, so a caller may check a document on
    // its own.
    if (!c.recebimento.isValid()) return;
    const QDateTime emitido = dataHora(dhEmi);
    if (!emitido.isValid()) {
        f << QStringLiteral("NT 2018.001: dhEmi %1 ilegível").arg(dhEmi);
        return;
    }
    // Exactly seven days still passes. secsTo counts from the first date to the second and takes
    // their offsets into account, so times from different zones compare correctly.
    if (emitido.secsTo(c.recebimento) > 7 * 24 * 3600) f << QStringLiteral("NT 2018.001: dhEmi %1 com mais de 7 dias").arg(dhEmi);
    // The opposite direction: a clock up to five minutes ahead of the reception is tolerated.
    if (c.recebimento.secsTo(emitido) > 5 * 60) f << QStringLiteral("NT 2018.001: dhEmi %1 no futuro").arg(dhEmi);
}

}

// Both check digits must match. For 11222333000181 the first sum is 102, remainder 3, digit 8; the
// second, which includes that 8, is 120, remainder 10, digit 1. Only bare digits are accepted: the
// punctuated form is invalid.
bool CNPJValido(const QString& cnpj)
{
    static const QRegularExpression so14(QStringLiteral("^[0-9]{14}$"));
    if (!so14.match(cnpj).hasMatch()) return false;
    const auto dv = [](int soma) { return soma % 11 < 2 ? 0 : 11 - soma % 11; };
    const int d1 = dv(somaPesos(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The thirteenth weight falls on the first check digit as it is written in the number.
    const int d2 = dv(somaPesos(cnpj, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return cnpj[12].digitValue() == d1 && cnpj[13].digitValue() == d2;
}

bool CPFValido(const QString& cpf)
{
    static const QRegularExpression so11(QStringLiteral("^[0-9]{11}$"));
    if (!so11.match(cpf).hasMatch()) return false;
    // Ten times the sum, modulo 11, gives the digit directly, and the last % 10 turns a 10 into 0.
    // For 123456789 the sum is 210, and 2100 % 11 = 10 gives 0; the second sum is 255, and 2550 %
    // 11 gives 9.
    const int d1 = somaPesos(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11 % 10;
    const int d2 = somaPesos(cpf, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11 % 10;
    return cpf[9].digitValue() == d1 && cpf[10].digitValue() == d2;
}

// Three answers: true or false for the states whose rule is written here, and no value for the
// others. For those states a wrong length or any character other than a digit is false, so the
// number must come without punctuation.
std::optional<bool> IEValida(const QString& uf, const QString& ie)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    const auto mod11Ie = [](int soma) { return soma % 11 <= 1 ? 0 : 11 - soma % 11; };
    if (uf == u"SP") {
        if (ie.size() != 12 || !digitos.match(ie).hasMatch()) return false;
        // The digit is the last figure of the remainder, so 10 counts as 0. The first check digit
        // is the ninth position, not one at the end of the number.
        const int d1 = somaPesos(ie, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
        // Runs over the first eleven positions, the earlier check digit included.
        const int d2 = somaPesos(ie, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
        return ie[8].digitValue() == d1 && ie[11].digitValue() == d2;
    }
    if (uf == u"RJ") {
        if (ie.size() != 8 || !digitos.match(ie).hasMatch()) return false;
        return ie[7].digitValue() == mod11Ie(somaPesos(ie, {2, 7, 6, 5, 4, 3, 2}));
    }
    if (uf == u"PR") {
        if (ie.size() != 10 || !digitos.match(ie).hasMatch()) return false;
        const int d1 = mod11Ie(somaPesos(ie, {3, 2, 7, 6, 5, 4, 3, 2}));
        // The second digit is computed over the first nine, so it also covers the first check
        // digit.
        const int d2 = mod11Ie(somaPesos(ie, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
        return ie[8].digitValue() == d1 && ie[9].digitValue() == d2;
    }
    if (uf == u"RS") {
        if (ie.size() != 10 || !digitos.match(ie).hasMatch()) return false;
        const int r = 11 - somaPesos(ie, {2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // Remainders 0 and 1 leave 11 and 10, which do not fit one digit and become 0.
        return ie[9].digitValue() == (r >= 10 ? 0 : r);
    }
    return std::nullopt;
}

QStringList VerificarCTe(const QByteArray& xml, const Contexto& c)
{
    QStringList f;
    const auto raiz = ler(xml);
    // Returns at once, because everything below uses infCte and ide without testing them again.
    if (!raiz || raiz->nome != u"CTe" || !raiz->tem(QStringLiteral("infCte/ide"))) return {QStringLiteral("XML ilegível")};
    const No* inf = raiz->filho(QStringLiteral("infCte"));
    const No* ide = inf->filho(QStringLiteral("ide"));
    conferirChave(f, inf, QStringLiteral("CTe"), QStringLiteral("57"), QStringLiteral("nCT"), QStringLiteral("cCT"));

    // G016/G017: the kind of document and its group.
    const QString tpCTe = ide->valor(QStringLiteral("tpCTe"));
    const bool normal = inf->tem(QStringLiteral("infCTeNorm")), complemento = inf->tem(QStringLiteral("infCteComp"));
    if (tpCTe == u"0" && !normal) f << QStringLiteral("G016 (458): tpCTe 0 sem infCTeNorm");
    if (tpCTe == u"1" && !complemento) f << QStringLiteral("G017 (459): tpCTe 1 sem infCteComp");
    // The complement group belongs to type 1 alone, so it is reported under every other type, not
    // just under 0.
    if (tpCTe != u"1" && complemento) f << QStringLiteral("G017 (459): infCteComp com tpCTe %1").arg(tpCTe);

    // G036: a normal document carries its documents; G040: their keys.
    if (tpCTe == u"0") {
        const No* docs = inf->em(QStringLiteral("infCTeNorm/infDoc"));
        // An infDoc that is present but has no elements inside counts as carrying no documents.
        if (!docs || docs->filhos.isEmpty()) f << QStringLiteral("G036 (693): CT-e normal sem documentos transportados");
    }
    // Searches the whole document, so a key is checked wherever its infNFe stands.
    for (const No* nfe : inf->todos(QStringLiteral("infNFe")))
        if (!chaveValida(nfe->valor(QStringLiteral("chave"))))
            f << QStringLiteral("G040 (843): chave de NF-e %1 inválida").arg(nfe->valor(QStringLiteral("chave")));

    // G020: the taker's group is in the document; G022/G023: its indicator.
    const No* tomador = nullptr;
    // toma3 only points to a party already in the document, by its position in this list: 0 is rem
    // and 3 is dest. toma4, in the other branch, holds the taker's own data.
    if (const No* t3 = ide->filho(QStringLiteral("toma3"))) {
        static const QStringList grupos = {"rem", "exped", "receb", "dest"};
        const int toma = t3->valor(QStringLiteral("toma")).toInt();
        // The range is tested before the list is indexed; a code outside it ends as a finding and
        // not as a bad access.
        tomador = toma >= 0 && toma < 4 ? inf->filho(grupos[toma]) : nullptr;
        if (!tomador) f << QStringLiteral("G020 (462): toma %1 sem o grupo do tomador").arg(toma);
    } else {
        tomador = ide->filho(QStringLiteral("toma4"));
        if (!tomador) f << QStringLiteral("G020 (462): sem tomador");
    }
    const QString indIEToma = ide->valor(QStringLiteral("indIEToma"));
    if (tomador) {
        const QString ie = tomador->valor(QStringLiteral("IE"));
        // The choice starts from the presence of the element, not its text: no IE gives 9,
        // "ISENTO" gives 2, and any other content gives 1.
        const QString esperado = !tomador->tem(QStringLiteral("IE")) ? QStringLiteral("9")
                                 : ie == u"ISENTO"                   ? QStringLiteral("2")
                                                                     : QStringLiteral("1");
        if (indIEToma != esperado)
            f << QStringLiteral("G022/G023 (481/482): indIEToma %1 para o tomador com IE \"%2\"").arg(indIEToma, ie);
    }

    // G050: the CFOP's first digit follows the trip.
    const QString ufIni = ide->valor(QStringLiteral("UFIni")), ufFim = ide->valor(QStringLiteral("UFFim"));
    // The trip abroad is tested first, since its states differ as well. SP to SP expects 5, SP to
    // RJ expects 6, and SP to EX expects 7.
    const QChar esperado = ufFim == u"EX" ? u'7' : ufIni == ufFim ? u'5' : u'6';
    if (!ide->valor(QStringLiteral("CFOP")).startsWith(esperado))
        f << QStringLiteral("G050 (519): CFOP %1 de %2 para %3").arg(ide->valor(QStringLiteral("CFOP")), ufIni, ufFim);
    // A service begun in another state than the issuer's: 5.932 or 6.932.
    const QString ufEmitente = inf->valor(QStringLiteral("emit/enderEmit/UF"));
    // For an issuer in SP, a trip within RJ needs 5932 and one from RJ to MG needs 6932; which of
    // the two fits is settled by the first-digit rule above. Trips that begin or end abroad are
    // left out.
    if (ufIni != ufEmitente && ufIni != u"EX" && ufFim != u"EX"
        && !QStringList{"5932", "6932"}.contains(ide->valor(QStringLiteral("CFOP"))))
        f << QStringLiteral("CFOP: %1 numa prestação iniciada em %2 por emitente de %3")
                 .arg(ide->valor(QStringLiteral("CFOP")), ufIni, ufEmitente);
    // ... and only such a service takes them.
    if (ufIni == ufEmitente && QStringList{"5932", "6932"}.contains(ide->valor(QStringLiteral("CFOP"))))
        f << QStringLiteral("CFOP: %1 numa prestação iniciada no estado do emitente (%2)")
                 .arg(ide->valor(QStringLiteral("CFOP")), ufIni);

    // EC 87/2015: the destination's share, only interstate to a non-contributor, and its arithmetic.
    const No* partilha = inf->em(QStringLiteral("imp/ICMSUFFim"));
    const bool deveTer = ufIni != ufFim && ufIni != u"EX" && ufFim != u"EX" && indIEToma == u"9";
    // Works both ways: a group missing where it is due and a group present where it is not are
    // both reported.
    if (deveTer != (partilha != nullptr))
        f << QStringLiteral("EC 87/2015: ICMSUFFim %1 de %2 para %3 com indIEToma %4")
                 .arg(partilha ? QStringLiteral("presente") : QStringLiteral("ausente"), ufIni, ufFim, indIEToma);
    if (partilha) {
        const No* icms00 = inf->em(QStringLiteral("imp/ICMS/ICMS00"));
        // The base is that of ICMS00 when the document has the group; under another taxation the
        // total of the service takes its place.
        const qint64 vBC = centesimos(icms00 ? icms00->valor(QStringLiteral("vBC")) : inf->valor(QStringLiteral("vPrest/vTPrest")));
        const qint64 base = centesimos(partilha->valor(QStringLiteral("vBCUFFim")));
        const qint64 pFim = centesimos(partilha->valor(QStringLiteral("pICMSUFFim")));
        const qint64 pInter = centesimos(partilha->valor(QStringLiteral("pICMSInter")));
        const qint64 pFCP = centesimos(partilha->valor(QStringLiteral("pFCPUFFim")));
        if (base != vBC) f << QStringLiteral("EC 87/2015: vBCUFFim %1 difere de vBC %2").arg(mostrar(base), mostrar(vBC));
        if (icms00 && pInter != centesimos(icms00->valor(QStringLiteral("pICMS"))))
            f << QStringLiteral("EC 87/2015: pICMSInter %1 difere de pICMS").arg(mostrar(pInter));
        // The share is the difference between the two rates: 1,000.00 at 18 % against 12 % gives
        // 100000 × 600 / 10000 = 6000, that is 60.00. An internal rate that is not higher gives 0,
        // never a negative share.
        const qint64 vFim = pFim > pInter ? produtoPercentual(base, pFim - pInter) : 0;
        if (centesimos(partilha->valor(QStringLiteral("vICMSUFFim"))) != vFim)
            f << QStringLiteral("EC 87/2015: vICMSUFFim %1, esperado %2")
                     .arg(partilha->valor(QStringLiteral("vICMSUFFim")), mostrar(vFim));
        // This amount is taken on the whole base and not on the difference of rates: 1,000.00 at 2
        // % is 20.00.
        if (centesimos(partilha->valor(QStringLiteral("vFCPUFFim"))) != produtoPercentual(base, pFCP))
            f << QStringLiteral("EC 87/2015: vFCPUFFim %1, esperado %2")
                     .arg(partilha->valor(QStringLiteral("vFCPUFFim")), mostrar(produtoPercentual(base, pFCP)));
        // The origin's part must be zero, the whole difference going to the destination.
        if (centesimos(partilha->valor(QStringLiteral("vICMSUFIni"))) != 0) f << QStringLiteral("EC 87/2015: vICMSUFIni não é 0");
    }

    // The environment, and the name a test document carries.
    const QString tpAmb = ide->valor(QStringLiteral("tpAmb"));
    conferirAmbiente(f, raiz.get(), QStringLiteral("infCTeSupl"), QStringLiteral("qrCodCTe"));
    // In the test environment the recipient's name must be exactly this text, so a real client's
    // name there is reported.
    if (tpAmb == u"2" && inf->valor(QStringLiteral("dest/xNome")) != u"CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
        f << QStringLiteral("ambiente: homologação sem o nome de homologação no destinatário");
    conferirData(f, ide->valor(QStringLiteral("dhEmi")), c);

    // Registrations, tax numbers and municipalities.
    municipioDaUF(f, ide, "cMunEnv", "UFEnv");
    municipioDaUF(f, ide, "cMunIni", "UFIni");
    municipioDaUF(f, ide, "cMunFim", "UFFim");
    documentosDaParte(f, inf->filho(QStringLiteral("emit")), "emitente", QStringLiteral("enderEmit"));
    documentosDaParte(f, inf->filho(QStringLiteral("rem")), "remetente", QStringLiteral("enderReme"));
    documentosDaParte(f, inf->filho(QStringLiteral("dest")), "destinatário", QStringLiteral("enderDest"));
    // toma4 exists only when the taker is none of the document's own parties; otherwise the null
    // pointer passes through without a finding.
    documentosDaParte(f, ide->filho(QStringLiteral("toma4")), "tomador", QStringLiteral("enderToma"));
    return f;
}

QStringList VerificarMDFe(const QByteArray& xml, const Contexto& c)
{
    QStringList f;
    const auto raiz = ler(xml);
    if (!raiz || raiz->nome != u"MDFe" || !raiz->tem(QStringLiteral("infMDFe/ide"))) return {QStringLiteral("XML ilegível")};
    const No* inf = raiz->filho(QStringLiteral("infMDFe"));
    const No* ide = inf->filho(QStringLiteral("ide"));
    // The same key layout as the CT-e's, with model 58 and its own element names for number and
    // code.
    conferirChave(f, inf, QStringLiteral("MDFe"), QStringLiteral("58"), QStringLiteral("nMDF"), QStringLiteral("cMDF"));
    conferirAmbiente(f, raiz.get(), QStringLiteral("infMDFeSupl"), QStringLiteral("qrCodMDFe"));
    conferirData(f, ide->valor(QStringLiteral("dhEmi")), c);

    // Ajuste SINIEF 21/2010: one unloading state.
    const QString ufFim = ide->valor(QStringLiteral("UFFim"));
    for (const No* m : inf->todos(QStringLiteral("cMunDescarga")))
        if (codigosUF().value(ufFim) != m->texto.left(2))
            f << QStringLiteral("612: município de descarga %1 fora de UFFim %2").arg(m->texto, ufFim);
    // The states come from the caller, which knows where the loaded documents unload. This catches
    // a document put in the wrong manifest even when the manifest's own fields agree with each
    // other.
    for (const QString& uf : c.ufsDescarga)
        if (uf != ufFim) f << QStringLiteral("612: documento que descarrega em %1 num MDF-e para %2").arg(uf, ufFim);

    for (const No* ch : inf->todos(QStringLiteral("chCTe")))
        if (!chaveValida(ch->texto)) f << QStringLiteral("chave de CT-e %1 inválida").arg(ch->texto);
    documentosDaParte(f, inf->filho(QStringLiteral("emit")), "emitente", QStringLiteral("enderEmit"));
    // A driver without a CPF is reported too, since an empty text is no valid number.
    for (const No* condutor : inf->todos(QStringLiteral("condutor")))
        if (!CPFValido(condutor->valor(QStringLiteral("CPF"))))
            f << QStringLiteral("CPF: condutor %1 com dígito inválido").arg(condutor->valor(QStringLiteral("CPF")));
    // Tries each field name in each group and judges only the elements that exist. Here an empty
    // element is reported, unlike the parties' CNPJ in documentosDaParte.
    for (const QString& nome : {QStringLiteral("infContratante"), QStringLiteral("infSeg"), QStringLiteral("disp")})
        for (const No* grupo : inf->todos(nome))
            for (const QString& campo : {QStringLiteral("CNPJ"), QStringLiteral("CNPJForn"), QStringLiteral("CNPJPg")})
                if (grupo->tem(campo) && !CNPJValido(grupo->valor(campo)))
                    f << QStringLiteral("CNPJ: %1/%2 %3 com dígito inválido").arg(nome, campo, grupo->valor(campo));
    return f;
}

QStringList VerificarCartaCorrecao(const QByteArray& xml)
{
    QStringList f;
    const auto raiz = ler(xml);
    if (!raiz || raiz->nome != u"eventoCTe") return {QStringLiteral("XML ilegível")};
    const No* inf = raiz->filho(QStringLiteral("infEvento"));
    const QString chave = inf->valor(QStringLiteral("chCTe"));
    if (!chaveValida(chave)) f << QStringLiteral("chave de CT-e %1 inválida").arg(chave);
    // The Id is rebuilt as "ID110110", the key of the corrected CT-e and the sequence in two
    // digits: the first letter for a key ends in "01".
    const QString id = QStringLiteral("ID110110") + chave +
                       QStringLiteral("%1").arg(inf->valor(QStringLiteral("nSeqEvento")).toInt(), 2, 10, QLatin1Char('0'));
    if (inf->atributos.value(QStringLiteral("Id")) != id) f << QStringLiteral("evento: Id difere da chave e da sequência");
    if (!CNPJValido(inf->valor(QStringLiteral("CNPJ")))) f << QStringLiteral("CNPJ: autor do evento com dígito inválido");
    // Conv. SINIEF 06/89 Art. 58-B: not the date, the key's fields, the
    // taker, what decides the tax, nor the document's type or environment.
    static const QStringList vedados = {"dhEmi", "cUF",  "cCT",   "mod",  "serie", "nCT",  "tpEmis", "cDV",
                                        "toma3", "toma", "toma4", "CNPJ", "CPF",   "IE",   "CFOP",   "UFIni",
                                        "UFFim", "indIEToma", "tpCTe", "tpServ", "modal", "tpAmb"};
    // campoAlterado holds the name of the field being corrected, and it must equal a listed name
    // exactly. Each forbidden field gives its own finding.
    for (const No* campo : inf->todos(QStringLiteral("campoAlterado")))
        if (vedados.contains(campo->texto)) f << QStringLiteral("Art. 58-B: carta de correção altera %1").arg(campo->texto);
    return f;
}

QStringList Verificar(const QByteArray& xml, const Contexto& c)
{
    // Parsed here only to learn the root's name; each verifier takes the bytes and parses them
    // again.
    const auto raiz = ler(xml);
    if (!raiz) return {QStringLiteral("XML ilegível")};
    if (raiz->nome == u"CTe") return VerificarCTe(xml, c);
    if (raiz->nome == u"MDFe") return VerificarMDFe(xml, c);
    if (raiz->nome == u"eventoCTe") return VerificarCartaCorrecao(xml);
    // Well-formed XML of another kind gives an empty list, the same answer as a document without
    // findings.
    return {};
}

QStringList VerificarPasta(const QString& pasta, const Contexto& c)
{
    QStringList r;
    // Includes the subfolders. The iterator does not sort, so the findings of different files come
    // in no fixed order.
    QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        QFile f(arquivo);
        // A file that cannot be opened is passed over without a finding.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray xml = f.readAll();
        // Logs and the authority's returns are no documents of ours.
        if (!ler(xml)) continue;
        // Each finding begins with the file's path relative to the folder, which tells apart files
        // of the same name in different subfolders.
        for (const QString& regra : Verificar(xml, c)) r << QDir(pasta).relativeFilePath(arquivo) + QStringLiteral(": ") + regra;
    }
    return r;
}

}
