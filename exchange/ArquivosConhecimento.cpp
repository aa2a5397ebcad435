/*
 * Builds two fixed-width files from one freight document and saves them in the export folder. The
 * Registros and Linhas functions turn the document into finished lines through
 * RegistroConhecimento, which refuses what does not fit; the Gravar functions then pass those
 * lines to one shared writer. Lines always come before the file, so a refused field leaves the
 * disk alone. InstalarArquivosFrete hands both writers to the sales module as callbacks, which is
 * how the freight window reaches this code.
 */
#include "exchange/ArquivosConhecimento.h"

#include "core/RegistroFixo.h"
#include "core/Rotinas.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

namespace exportacao {

namespace {

const QString kBrasilConhecimento = QStringLiteral("BRASIL");

// One record of the freight files. Texts are trimmed and cut to their
// field; a number, digit field or amount that does not fit stops the run
// with the field's name and the NF-e, before any file is begun.
class RegistroConhecimento {
public:
    // The NF-e label serves only the refusal message; records that belong to no single NF-e pass
    // an empty one and the message then omits it.
    RegistroConhecimento(int tamanho, const QString& nome, QString nfe)
        : m_r(tamanho, nome), m_nfe(std::move(nfe))
    {
    }
    RegistroConhecimento& fixo(int p, const QString& t)
    {
        m_r.Fixo(p, t);
        return *this;
    }
    RegistroConhecimento& texto(int p, int w, const QString& v)
    {
        // Trimmed before the cut, so that leading blanks do not use up columns and push real text
        // out of the field.
        m_r.Texto(p, w, v.trimmed());
        return *this;
    }
    RegistroConhecimento& direita(int p, int w, const QString& v)
    {
        m_r.Texto(p, w, v.trimmed(), {RegistroFixo::Alinhamento::Direita, QLatin1Char(' ')});
        return *this;
    }
    RegistroConhecimento& brancos(int p, int w)
    {
        m_r.Brancos(p, w);
        return *this;
    }
    RegistroConhecimento& pais(int p) { return texto(p, 30, kBrasilConhecimento); }
    // The digits of the value, zero-padded.
    RegistroConhecimento& zeros(int p, int w, const QString& v, const QString& campo)
    {
        const QString d = SomenteNumeros(v);
        // The width is compared with the digits alone, so punctuation in a tax number does not
        // count: 14 digits with dots and a slash fit 15 columns and get one leading zero.
        if (d.size() > w) naoCabe(campo, v, w);
        m_r.Digitos(p, w, d);
        return *this;
    }
    // The digits read as a number: leading zeros dropped, then zero-padded.
    RegistroConhecimento& numero(int p, int w, const QString& v, const QString& campo)
    {
        // Unlike zeros(), this drops leading zeros before the width check, so "0000123" fits a
        // field of 3. The last digit is always kept, and "000" becomes "0".
        QString d = SomenteNumeros(v);
        while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
        if (d.size() > w) naoCabe(campo, v, w);
        m_r.Digitos(p, w, d);
        return *this;
    }
    RegistroConhecimento& centavos(int p, int w, Currency v, const QString& campo)
    {
        const qint64 c = v.cents();
        // The field has no column for a sign, so a negative amount is refused as well as one that
        // is too wide. With w = 8 the largest amount is 999999.99, which is 99999999 cents.
        if (c < 0 || QString::number(c).size() > w) naoCabe(campo, v.toPlainString(), w);
        m_r.Centavos(p, w, c);
        return *this;
    }
    QString texto() const { return m_r.Texto(); }

    [[noreturn]] void naoCabe(const QString& campo, const QString& valor, int w) const
    {
        throw Erro(QStringLiteral("O campo %1 (\"%2\") não cabe nas %3 posições do arquivo%4.\n\nNenhum arquivo foi gravado.")
                       .arg(campo, valor)
                       .arg(w)
                       .arg(m_nfe.isEmpty() ? QString() : QStringLiteral(" (NF-e %1)").arg(m_nfe)));
    }

private:
    RegistroFixo m_r;
    QString m_nfe;
};

// An invalid date gives an empty text, which leaves its field blank.
QString dataConhecimento(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The NF-e as messages name it.
QString rotuloNFe(const sales::NFeTransportada& n) { return NumeroNFe(n.NF).trimmed(); }

}

QString TrechoNomeArquivo(const QString& texto)
{
    // Only unaccented letters pass, since the ranges compare plain character codes. Slashes and
    // dots go too, so "12/345" becomes "12345" and cannot point to a sub-folder.
    QString r;
    for (QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-')
            r += c;
    return r;
}

QString NomeGerenciadoraRisco(const QString& documento, const QDate& hoje)
{
    // mid() counts from 0, so (3, 3) takes characters 4 to 6: document "ABC123456" on 5 March
    // gives "TIDN0305.123.txt".
    return QStringLiteral("TIDN") + hoje.toString(QStringLiteral("MMdd")) + QLatin1Char('.')
        + TrechoNomeArquivo(documento.mid(3, 3)) + QStringLiteral(".txt");
}

QString NomeBarreiraDigital(const QString& documento)
{
    const QString trecho = TrechoNomeArquivo(documento);
    // Without this check every such document would share the name "BD.txt".
    if (trecho.isEmpty())
        throw Erro(QStringLiteral("O número do documento \"%1\" não tem letras nem números para dar nome ao arquivo "
                                  "da Barreira Digital.")
                       .arg(documento));
    return QStringLiteral("BD") + trecho + QStringLiteral(".txt");
}

std::pair<QString, QString> SepararLocal(const QString& local)
{
    // The cut is measured on the text with its dash but applied to the text without it.
    // "Santos-SP" has 9 characters, so the cut is 6 and "SantosSP" splits into "Santos" and "SP".
    // A text shorter than 3 gives an empty city.
    const qsizetype corte = std::max<qsizetype>(0, local.size() - 3);
    const QString t = RetiraTraco(local);
    return {t.left(corte), t.mid(corte)};
}

QString PagadorFrete(const QString& fretePorConta)
{
    // The match is exact apart from outer blanks; an empty text or another spelling falls through
    // to "3".
    const QString f = fretePorConta.trimmed();
    if (f == u"Remetente") return QStringLiteral("1");
    if (f == QStringLiteral("Destinatário")) return QStringLiteral("2");
    return QStringLiteral("3");
}

QString ValorDeclarado(Currency valor)
{
    // A one-field record is used so that the limits are the same as in the files: 1234.56 gives
    // "000000000123456", and a negative value throws.
    return RegistroConhecimento(15, QStringLiteral("valor"), {})
        .centavos(1, 15, valor, QStringLiteral("Valor da NF"))
        .texto();
}

bool ChaveAcesso(const QString& nf)
{
    const QString t = nf.trimmed();
    // Comparing the text with its own digits rejects 44 characters that include a dot, a blank or
    // a letter.
    return t.size() == 44 && SomenteNumeros(t) == t;
}

QString NumeroNFe(const QString& nf)
{
    if (!ChaveAcesso(nf)) return nf;
    // Offset 25 is position 26 of the key. "000012345" becomes "12345", and nine zeros leave a
    // single "0".
    QString n = nf.trimmed().mid(25, 9);
    while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

// Each NF-e yields one block: records 10 and 11, a 12 for the tractor, a second 12 when there is a
// trailer, then 13, 20 and two 21s, for the company and the client. One record 99 closes the file.
// The value in records 10, 20 and 99 is the document's ValorNF, not that of the single NF-e, so it
// repeats in each block.
QStringList RegistrosGerenciadoraRisco(const sales::DocumentoExportacao& d, const QTime& agora)
{
    const int L = TamanhoRegistroGerenciadora;
    const QString hora = agora.toString(QStringLiteral("hh:mm:ss"));
    const QString emissao = dataConhecimento(d.Emissao);
    const QString doc = d.Documento;
    const auto [cidadeColeta, ufColeta] = SepararLocal(d.Coleta);
    const auto [cidadeEntrega, ufEntrega] = SepararLocal(d.Entrega);
    const QString valorNF = QStringLiteral("Valor da NF");
    QStringList r;
    int blocos = 0;
    for (const sales::NFeTransportada& n : d.NFe) {
        // An entry without a number writes no block and is not counted in record 99.
        if (n.NF.trimmed().isEmpty()) continue;
        const QString nfe = rotuloNFe(n);
        // The type given here only names the record in messages; the type in the file is the text
        // that each record writes at position 1.
        auto registro = [&](const char* tipo) { return RegistroConhecimento(L, QStringLiteral("registro %1").arg(QLatin1String(tipo)), nfe); };
        r << registro("10")
                 .fixo(1, QStringLiteral("1005"))
                 .texto(5, 30, doc)
                 .texto(35, 50, d.CidadeEmpresa)
                 .texto(85, 2, d.UFEmpresa)
                 .pais(87)
                 .fixo(117, QStringLiteral("01"))
                 .zeros(119, 15, d.Empresa.CGC, QStringLiteral("CNPJ da empresa"))
                 .fixo(134, QStringLiteral("01"))
                 .brancos(136, 1)
                 .fixo(137, QStringLiteral("14"))
                 .centavos(139, 15, d.ValorNF, valorNF)
                 .texto(154, 10, emissao)
                 .texto(164, 8, hora)
                 .brancos(172, 71)
                 .fixo(243, QStringLiteral("000000000"))
                 .fixo(252, QStringLiteral("N"))
                 .texto(253, 50, cidadeColeta)
                 .direita(303, 2, ufColeta)
                 .pais(305)
                 .texto(335, 50, cidadeEntrega)
                 .texto(385, 2, ufEntrega)
                 .pais(387)
                 .texto(417, 10, emissao)
                 .texto(427, 8, hora)
                 .brancos(435, 15)
                 .texto();
        r << registro("11")
                 .fixo(1, QStringLiteral("11"))
                 .texto(3, 30, doc)
                 .fixo(33, QStringLiteral("02"))
                 .zeros(35, 15, d.CGCVendedor, QStringLiteral("CPF do motorista"))
                 .texto(50, 50, d.NomeVendedor)
                 .fixo(100, QStringLiteral("2"))
                 .fixo(101, QStringLiteral("0000000000"))
                 .brancos(111, 339)
                 .texto();
        // The tractor's record is one blank longer than every other record
        // (450 characters, 338 closing blanks): the risk manager's import
        // has always received it so, and each record is a line of its own
        // (CR LF), so the extra blank past the layout is read as nothing;
        // the file stays as the partner's side was set up against. The
        // trailer's record has the 449 of all the others.
        auto veiculo = [&](const char* tipo, const QString& placa, int fim) {
            // The fixed part ends at column 112, and `fim` is the number of closing blanks after
            // it: 450 - 112 = 338 for the tractor, 449 - 112 = 337 for the trailer. The total
            // length and the blanks both derive from it and must stay in step.
            return RegistroConhecimento(112 + fim, QStringLiteral("registro 12"), nfe)
                .fixo(1, QStringLiteral("12"))
                .texto(3, 30, doc)
                .fixo(33, QLatin1String(tipo))
                .texto(35, 50, placa)
                .brancos(85, 10)
                .brancos(95, 1)
                .fixo(96, QStringLiteral("02"))
                .zeros(98, 15, d.CGCVendedor, QStringLiteral("CPF do motorista"))
                .brancos(113, fim)
                .texto();
        };
        r << veiculo("01", d.PlacaCavalo, TamanhoRegistroCavalo - 112);
        if (d.ComCarreta) r << veiculo("09", d.PlacaCarreta, L - 112);
        r << registro("13")
                 .fixo(1, QStringLiteral("13"))
                 .texto(3, 30, doc)
                 .fixo(33, QStringLiteral("05"))
                 .brancos(35, 10)
                 .fixo(45, QStringLiteral("09"))
                 .brancos(47, 30)
                 .fixo(77, QStringLiteral("01"))
                 .brancos(79, 371)
                 .texto();
        RegistroConhecimento r20 = registro("20");
        r20.fixo(1, QStringLiteral("20")).texto(3, 30, doc).fixo(33, QStringLiteral("0000")).brancos(37, 15).texto(52, 6, doc);
        if (ChaveAcesso(n.NF)) {
            const QString numero = NumeroNFe(n.NF);
            // The number in an access key can have nine digits but the field holds six. It is
            // refused here because texto() would cut it silently; a value that is not a key is cut
            // to its first six characters.
            if (numero.size() > 6) r20.naoCabe(QStringLiteral("Número da NF-e"), numero, 6);
            r20.texto(58, 6, numero);
        } else {
            r20.texto(58, 6, n.NF.left(6));
        }
        // 2.5 gives 2 and 3.5 gives 4. The weight is later formatted with 'f' and no decimals,
        // since exponent notation would leave the wrong digits for zeros() to pick up.
        const double peso = std::nearbyint(n.Peso);   // halves to even, as the system rounds
        r << r20.texto(64, 52, RetiraTraco(d.Entrega))
                 .pais(116)
                 .brancos(146, 8)
                 .texto(154, 50, d.DescricaoNaturezaCarga)
                 .fixo(204, QStringLiteral("0306"))
                 .centavos(208, 15, d.ValorNF, valorNF)
                 .fixo(223, QString(15, u'0'))
                 .brancos(238, 2)
                 .zeros(240, 15, QString::number(peso, 'f', 0), QStringLiteral("Peso da NF-e"))
                 .fixo(255, QString(15, u'0'))
                 .texto(270, 10, emissao)
                 .texto(280, 8, hora)
                 .brancos(288, 4)
                 .fixo(292, PagadorFrete(d.FretePorConta))
                 .texto(293, 50, d.CidadeEmpresa)
                 .texto(343, 2, d.UFEmpresa)
                 .pais(345)
                 .brancos(375, 75)
                 .texto();
        // Both parties share one layout and differ in columns 52 to 82. The company has six zeros
        // plus six columns of the document number, the client twelve columns of it, so both reach
        // column 64 alike. The company's tax number is zero-padded and refused when too wide; the
        // client's is right-aligned with blanks and cut to 15 digits. A CEP of more than eight
        // digits is refused for either.
        auto parte = [&](const sales::ParteDocumento& p, bool empresa) {
            RegistroConhecimento r21 = registro("21");
            r21.fixo(1, QStringLiteral("21")).texto(3, 30, doc).fixo(33, QStringLiteral("0000")).brancos(37, 15);
            if (empresa) {
                r21.fixo(52, QStringLiteral("000000")).texto(58, 6, doc).fixo(64, QStringLiteral("0101"));
                r21.zeros(68, 15, p.CGC, QStringLiteral("CNPJ da empresa"));
            } else {
                r21.texto(52, 12, doc).fixo(64, QStringLiteral("0301"));
                r21.direita(68, 15, SomenteNumeros(p.CGC).left(15));
            }
            return r21.texto(83, 20, SomenteNumeros(p.Inscricao).left(20))
                .texto(103, 50, p.Nome)
                .texto(153, 50, p.Endereco)
                .texto(203, 30, p.Bairro)
                .zeros(233, 8, p.CEP, empresa ? QStringLiteral("CEP da empresa") : QStringLiteral("CEP do cliente"))
                .texto(241, 50, p.Cidade)
                .texto(291, 2, p.UF)
                .pais(293)
                .texto(323, 30, p.Fone)
                .brancos(353, 97)
                .texto();
        };
        r << parte(d.Empresa, true) << parte(d.Cliente, false);
        ++blocos;
    }
    // No NF-e is named here because the record sums up the file. With no blocks written it is the
    // only record, with a count of 0.
    r << RegistroConhecimento(L, QStringLiteral("registro 99"), {})
             .fixo(1, QStringLiteral("99"))
             .numero(3, 9, QString::number(blocos), QStringLiteral("Quantidade de notas"))
             .centavos(12, 15, d.ValorNF, valorNF)
             .fixo(27, QStringLiteral("04"))
             .brancos(29, 421)
             .texto();
    return r;
}

QStringList LinhasBarreiraDigital(const sales::DocumentoExportacao& d, const QDate& hoje)
{
    const int L = TamanhoLinhaBarreira;
    QStringList r;
    RegistroConhecimento cab(L, QStringLiteral("cabeçalho"), {});
    cab.fixo(1, QStringLiteral("0000011MANIFESTO")).brancos(17, 6);
    // The manifest is written as stored: one longer than its field is refused.
    if (d.Manifesto.size() > 20) cab.naoCabe(QStringLiteral("Manifesto"), d.Manifesto, 20);
    // Padded by hand and written with fixo() because texto() would trim it. The date and the fixed
    // time make 10 + 10 characters, filling columns 43 to 62 exactly.
    r << cab.fixo(23, d.Manifesto.leftJustified(20))
             .fixo(43, hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00 "))
             .fixo(63, QStringLiteral("N"))
             .brancos(64, 98)
             .texto();
    int linha = 1;
    for (const sales::NFeTransportada& n : d.NFe) {
        ++linha;
        RegistroConhecimento l(L, QStringLiteral("linha %1").arg(linha), rotuloNFe(n));
        // The NF-e number has seven columns: one taken from an access key is refused when longer,
        // any other value is cut to its first seven characters first.
        l.numero(1, 6, QString::number(linha), QStringLiteral("Número da linha"))
            .fixo(7, QStringLiteral("2"))
            .texto(8, 2, n.UFEmitente)
            .numero(10, 14, n.CNPJEmitente, QStringLiteral("CNPJ do emitente"))
            .numero(24, 20, n.InscricaoEmitente, QStringLiteral("Inscrição do emitente"))
            .texto(44, 2, d.Cliente.UF)
            .numero(46, 14, d.Cliente.CGC, QStringLiteral("CNPJ do cliente"))
            .numero(60, 20, d.Cliente.Inscricao, QStringLiteral("Inscrição do cliente"))
            .numero(80, 7, ChaveAcesso(n.NF) ? NumeroNFe(n.NF) : n.NF.left(7), QStringLiteral("Número da NF-e"));
        // Series "001" is reduced to "1" and written as "01"; a series with no digits counts as
        // "0" and is written as "00".
        QString serie = SomenteNumeros(n.Serie);
        while (serie.size() > 1 && serie.startsWith(QLatin1Char('0'))) serie.remove(0, 1);
        // The first three amounts belong to the NF-e; those after them come from the document and
        // repeat on every line.
        r << l.fixo(87, ZerosEsquerdaTexto(2, serie.isEmpty() ? QStringLiteral("0") : serie).left(2))
                 .texto(89, 10, dataConhecimento(n.Emissao))
                 .centavos(99, 11, n.Valor, QStringLiteral("Valor da NF-e"))
                 .centavos(110, 11, n.ICMS, QStringLiteral("ICMS da NF-e"))
                 .centavos(121, 11, n.ICMSSubst, QStringLiteral("ICMS substituição da NF-e"))
                 .centavos(132, 11, d.ICMSubstValor, QStringLiteral("ICMS substituição do conhecimento"))
                 .centavos(143, 11, d.Base, QStringLiteral("Base do ICMS"))
                 .centavos(154, 8, Currency::fromDouble(d.Semana), QStringLiteral("Peso"))
                 .texto();
    }
    r << QStringLiteral("00000390000003") + QString(147, u' ');
    return r;
}

namespace {

// Concluir must come last: it gives the file its final name, so an error while writing leaves an
// earlier file of that name in place.
QString gravarLinhasConhecimento(const Destino& destino, const QString& nome, const QStringList& linhas)
{
    PrepararPasta(destino.pasta);
    ArquivoTexto arquivo(destino, nome);
    for (const QString& l : linhas) arquivo.Linha(l);
    arquivo.Concluir();
    return arquivo.Caminho();
}

}

QString GravarGerenciadoraRisco(const sales::DocumentoExportacao& d, const Destino& destino, const QTime& agora)
{
    const QStringList linhas = RegistrosGerenciadoraRisco(d, agora);
    return gravarLinhasConhecimento(destino, NomeGerenciadoraRisco(d.Documento, destino.hoje), linhas);
}

QString GravarBarreiraDigital(const sales::DocumentoExportacao& d, const Destino& destino)
{
    // Name and lines are both settled before the folder is touched, as either can throw.
    const QString nome = NomeBarreiraDigital(d.Documento);
    const QStringList linhas = LinhasBarreiraDigital(d, destino.hoje);
    // A copy, so that only this file goes to the sub-folder; the caller's destination keeps its
    // own folder and date.
    Destino sub = destino;
    sub.pasta = QDir(destino.pasta).filePath(PastaBarreiraDigital);
    return gravarLinhasConhecimento(sub, nome, linhas);
}

}

namespace exchange {

// Folder, date and time are taken inside the callbacks, at the moment of each export, and not when
// they are installed. The success message follows the write, so an exception skips it. The inner
// lambdas hold the document by reference and must run before the callback returns.
void InstalarArquivosFrete()
{
    sales::ArquivosFrete a;
    a.GerenciadoraRisco = [](const sales::DocumentoExportacao& d, QWidget*) {
        ui::ExecutarAcao([&] {
            exportacao::GravarGerenciadoraRisco(d, exportacao::DestinoPadrao(), QTime::currentTime());
            ui::ShowMessage(exportacao::MensagemGerenciadoraRisco);
        });
    };
    a.BarreiraDigital = [](const sales::DocumentoExportacao& d, QWidget*) {
        ui::ExecutarAcao([&] {
            exportacao::GravarBarreiraDigital(d, exportacao::DestinoPadrao());
            // The name goes through TrechoNomeArquivo again so that the message shows the file as
            // it was really named.
            ui::ShowMessage(QStringLiteral("Arquivo BD") + exportacao::TrechoNomeArquivo(d.Documento)
                            + QStringLiteral(".txt criado com sucesso."));
        });
    };
    sales::DefinirArquivosFrete(std::move(a));
}

}
