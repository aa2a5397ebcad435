#include "bankcollection/Remessa.h"

#include "core/Configuracao.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <mutex>

namespace remessa {

QString Maiusculas(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return r;
}

QString SemAcento(const QString& texto) { return Acentuacao(texto, TabelaAcentos::Pares18CircunflexoA); }

qint64 JurosDiaCentavos(Currency valor, double taxaMensal, Rounding regra)
{
    // The rate is typed with a few decimals: taken as the decimal it was
    // written as, so 2 is 2, never 1.9999999.
    return qint64((Exact(valor) * Exact::fromDouble(taxaMensal) / 3000).scaled(2, regra));
}

qint64 ProximoNumeracaoComIni(db::Database& banco, const QString& campo)
{
    bool vazio = false;
    {
        db::sql::Statement st = db::sql::exec(banco, core::LeituraContador(banco.backend(), QStringLiteral("Numeracao"), campo));
        const bool tem = st->next();
        db::sql::checkFetch(*st);
        if (!tem) throw RegistroFixo::Erro(QStringLiteral("A tabela Numeracao está vazia."));
        vazio = st->value(0).isNull();
    }
    if (vazio) {
        // The file counters an older installation kept in the ini file.
        const config::AjustesInstalacao& ajustes = config::Instalacao();
        const QString ini = (campo == u"SequencialSafra" ? ajustes.SequencialSafra : ajustes.SequencialBicbanco).trimmed();
        static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,9}$"));
        if (!ini.isEmpty() && !inteiro.match(ini).hasMatch())
            throw RegistroFixo::Erro(QStringLiteral("A chave %1 da seção [BDados] do arquivo %2 contém \"%3\", "
                                                    "que não é um número inteiro.")
                                         .arg(campo, config::NomeArquivoIni, ini));
        // The column name comes from the writers' own fixed texts.
        if (!ini.isEmpty())
            db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET %1 = ?").arg(campo), {ini.toLongLong()});
    }
    return core::ProximoNumero(banco, QStringLiteral("Numeracao"), campo).toLongLong();
}

qint64 PercentualInteiro(double percentual, int casas, Rounding regra)
{
    // Typed with a few decimals: taken as the decimal it was written as, so
    // 0,29 is 0,29 and never 0,28999.
    return qint64(Exact::fromDouble(percentual).scaled(casas, regra));
}

qint64 PercentualCentesimos(double percentual, bool arredondar)
{
    return PercentualInteiro(percentual, 2, arredondar ? Rounding::HalfEven : Rounding::Down);
}

// --- Pictures ----------------------------------------------------------------

RegistroRemessa& RegistroRemessa::NumeroDeTexto(int posicao, int largura, const QString& texto, const QString& oque,
                                                bool vazioZero)
{
    const QString t = texto.trimmed();
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]*$"));
    if (t.isEmpty() && !vazioZero)
        throw Erro(QStringLiteral("%1 está vazio (posições %2 a %3).").arg(oque).arg(posicao).arg(posicao + largura - 1));
    if (!soDigitos.match(t).hasMatch())
        throw Erro(QStringLiteral("%1 \"%2\" não é um número (posições %3 a %4).")
                       .arg(oque, t)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    // Leading zeros are part of no number: "000123" fits four columns.
    qsizetype i = 0;
    while (i < t.size() - 1 && t[i] == u'0') ++i;
    const QString numero = t.mid(i);
    if (numero.size() > largura)
        throw Erro(QStringLiteral("%1 \"%2\" não cabe nas %3 posições do campo (posições %4 a %5).")
                       .arg(oque, t)
                       .arg(largura)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    RegistroFixo::Digitos(posicao, largura, numero);
    return *this;
}

RegistroRemessa& RegistroRemessa::ComoGuardado(int posicao, int largura, const QString& texto, const QString& oque)
{
    if (texto.size() != largura)
        throw Erro(QStringLiteral("%1 \"%2\" deve ter exatamente %3 caractere(s) (posições %4 a %5).")
                       .arg(oque, texto)
                       .arg(largura)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    RegistroFixo::Texto(posicao, largura, texto);
    return *this;
}

RegistroRemessa& RegistroRemessa::DataObrigatoria(int posicao, const QDate& data, const QString& formato, const QString& oque)
{
    if (!data.isValid())
        throw Erro(QStringLiteral("%1 está vazio(a) (posições %2 a %3).").arg(oque).arg(posicao).arg(posicao + formato.size() - 1));
    RegistroFixo::Data(posicao, data, formato);
    return *this;
}

// --- Check of a file -----------------------------------------------------------

namespace {

bool comecaComAlgum(const QString& linha, const QStringList& inicios)
{
    for (const QString& i : inicios)
        if (linha.startsWith(i)) return true;
    return false;
}

qint64 numeroEm(const QString& linha, CampoPosicao c, bool* ok)
{
    const QString t = linha.mid(c.posicao - 1, c.largura);
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]+$"));
    *ok = t.size() == c.largura && soDigitos.match(t).hasMatch();
    return *ok ? t.toLongLong() : 0;
}

}

QStringList ValidarArquivo(const QStringList& linhas, const RegraArquivo& regra)
{
    QStringList problemas;
    auto problema = [&](int i, const QString& texto) {
        problemas << QStringLiteral("Registro %1: %2").arg(i + 1).arg(texto);
    };
    const int nHeaders = int(regra.headers.size());
    const int nTrailer = regra.trailer.isEmpty() ? 0 : 1;
    if (linhas.size() < nHeaders + nTrailer) {
        problemas << QStringLiteral("O arquivo tem %1 registro(s); são necessários ao menos %2.")
                         .arg(linhas.size())
                         .arg(nHeaders + nTrailer);
        return problemas;
    }
    qint64 ultimaSequencia = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (regra.comprimento > 0 && l.size() != regra.comprimento)
            problema(i, QStringLiteral("tem %1 posições em vez de %2.").arg(l.size()).arg(regra.comprimento));
        if (regra.comprimento == 0 && regra.campos > 0 && (l.count(u';') != regra.campos || !l.endsWith(u';')))
            problema(i, QStringLiteral("deve ter %1 campos terminados por \";\".").arg(regra.campos));
        const bool ehHeader = i < nHeaders;
        const bool ehTrailer = nTrailer && i == linhas.size() - 1;
        if (ehHeader && !l.startsWith(regra.headers[i]))
            problema(i, QStringLiteral("não é o registro de cabeçalho esperado."));
        else if (ehTrailer && !l.startsWith(regra.trailer))
            problema(i, QStringLiteral("não é o registro final esperado."));
        else if (!ehHeader && !ehTrailer && !regra.detalhes.isEmpty() && !comecaComAlgum(l, regra.detalhes))
            problema(i, QStringLiteral("não é um registro de detalhe."));
        if (regra.sequencia.posicao > 0) {
            bool ok = false;
            const qint64 s = numeroEm(l, regra.sequencia, &ok);
            if (!ok) problema(i, QStringLiteral("sem número de registro."));
            else if (i == 0 && s != 1) problema(i, QStringLiteral("o primeiro registro deve ter o número 1."));
            else if (i > 0 && (s <= ultimaSequencia || (!regra.lacunas && s != ultimaSequencia + 1)))
                problema(i, QStringLiteral("número de registro %1 fora de ordem.").arg(s));
            if (ok) ultimaSequencia = s;
        }
    }
    if (regra.lote240 && linhas.size() >= 4) {
        // Segments between the batch header (line 2) and the batch trailer.
        const int trailerLote = int(linhas.size()) - 2;
        qint64 totalP = 0;
        for (int i = 2; i < trailerLote; ++i) {
            bool ok = false;
            const qint64 s = numeroEm(linhas[i], {9, 5}, &ok);
            if (!ok || s != i - 1) problema(i, QStringLiteral("o segmento deveria ter o número %1 no lote.").arg(i - 1));
            if (linhas[i].mid(13, 1) == u"P") {
                const qint64 v = numeroEm(linhas[i], {86, 15}, &ok);
                if (ok) totalP += v;
                else problema(i, QStringLiteral("valor do título ilegível (posições 86 a 100)."));
            }
        }
        bool ok = false;
        const qint64 registros = numeroEm(linhas[trailerLote], {18, 6}, &ok);
        if (!ok || registros != trailerLote)
            problema(trailerLote, QStringLiteral("o lote conta %1 registros; o esperado é %2.").arg(registros).arg(trailerLote));
        // Some systems leave the total at zero; a total given must be right.
        const qint64 total = numeroEm(linhas[trailerLote], {30, 17}, &ok);
        if (!ok || (total != 0 && total != totalP))
            problema(trailerLote, QStringLiteral("o total do lote é %1 centavos; a soma dos títulos é %2.").arg(total).arg(totalP));
    }
    if (nTrailer && regra.tipoContagem != ContagemTrailer::Nenhuma) {
        bool ok = false;
        const qint64 contagem = numeroEm(linhas.last(), regra.contagem, &ok);
        const qint64 esperado = regra.tipoContagem == ContagemTrailer::Linhas ? linhas.size() : ultimaSequencia;
        if (!ok || contagem != esperado)
            problema(int(linhas.size()) - 1,
                     QStringLiteral("a contagem de registros é %1; o esperado é %2.").arg(contagem).arg(esperado));
    }
    return problemas;
}

QStringList ValidarArquivo(const QByteArray& bytes, const RegraArquivo& regra, bool soLF)
{
    if (bytes.isEmpty()) return {QStringLiteral("O arquivo está vazio.")};
    if (!bytes.endsWith('\n')) return {QStringLiteral("O último registro não termina com fim de linha.")};
    QList<QByteArray> partes = bytes.split('\n');
    partes.removeLast();
    QStringList linhas;
    QStringList problemas;
    for (int i = 0; i < partes.size(); ++i) {
        QByteArray p = partes[i];
        if (p.endsWith('\r')) p.chop(1);
        else if (!soLF) problemas << QStringLiteral("Registro %1: não termina com CR LF.").arg(i + 1);
        // Windows-1252 is one byte a character: the length is the columns.
        linhas << QString::fromLatin1(p);
    }
    problemas += ValidarArquivo(linhas, regra);
    return problemas;
}

RegraArquivo Regra240(const QString& banco)
{
    RegraArquivo r;
    r.comprimento = 240;
    r.headers = {banco + QStringLiteral("00000"), banco + QStringLiteral("00011R01")};
    r.detalhes = {banco + QStringLiteral("00013"), banco + QStringLiteral("00015")};
    r.trailer = banco + QStringLiteral("99999");
    r.contagem = {24, 6};
    r.tipoContagem = ContagemTrailer::Linhas;
    r.lote240 = true;
    return r;
}

// --- Writers -----------------------------------------------------------------------

int EscritorRemessa::RegistrosExtras(const ContextoRemessa& c, const TituloReceber&) const
{
    if (c.janela != JanelaCobranca::Receber) return 0;
    return c.conta.LayoutCobranca.trimmed() == u"CNAB240" ? 1 : 0;
}

namespace {

struct ChaveEscritor {
    QString textoBanco, layout;
    JanelaCobranca janela;
};

struct RegistroEscritores {
    std::mutex m;
    QList<QPair<ChaveEscritor, FabricaEscritor>> lista;
};

RegistroEscritores& registroEscritores()
{
    static RegistroEscritores r;
    return r;
}

}

void RegistrarEscritoresPadrao();   // EscritoresRemessa.cpp

void RegistrarEscritor(const QString& textoBanco, const QString& layout, JanelaCobranca janela, FabricaEscritor f)
{
    RegistroEscritores& r = registroEscritores();
    std::lock_guard<std::mutex> g(r.m);
    r.lista.append({ChaveEscritor{textoBanco, layout, janela}, std::move(f)});
}

std::unique_ptr<EscritorRemessa> EscritorPara(const QString& textoBanco, const QString& layout, JanelaCobranca janela)
{
    static std::once_flag padrao;
    std::call_once(padrao, RegistrarEscritoresPadrao);
    RegistroEscritores& r = registroEscritores();
    std::lock_guard<std::mutex> g(r.m);
    // A writer of the exact layout wins over one of any layout.
    const FabricaEscritor* qualquer = nullptr;
    for (const auto& [k, f] : r.lista) {
        if (k.textoBanco != textoBanco || k.janela != janela) continue;
        if (k.layout == layout) return f();
        if (k.layout.isEmpty() && !qualquer) qualquer = &f;
    }
    return qualquer ? (*qualquer)() : nullptr;
}

QString MensagemSemEscritor(const QString& descricao, const QString& layout)
{
    return QStringLiteral("Remessa não disponível para ") + descricao + QStringLiteral(" / ") + layout;
}

// --- File names ------------------------------------------------------------------

namespace {

QString letrasDigitosRemessa(const QString& t)
{
    QString r;
    for (QChar c : t)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) r += c;
    return r;
}

}

QString NomeArquivoRemessa(const ContextoRemessa& c)
{
    const QString op = letrasDigitosRemessa(c.conta.Operacao);
    const QString cc = letrasDigitosRemessa(c.conta.CC);
    const QDate& d = c.hoje;
    const QString ddMMyyyy = d.toString(QStringLiteral("ddMMyyyy"));
    const QString ddMM = d.toString(QStringLiteral("ddMM"));
    const bool receber = c.janela == JanelaCobranca::Receber;
    const QString& b = c.textoBanco;
    const QString padrao = (receber ? QStringLiteral("Cob") : QStringLiteral("Con")) + op + ddMMyyyy + QStringLiteral(".txt");
    if (b == u"CONCILIADORA") return receber ? QStringLiteral("Cob") + op + ddMMyyyy + QStringLiteral(".txt") : padrao;
    if (b == u"BANCO DO BRASIL" && c.parametros.Layout == u"CNAB240")
        return (receber ? QStringLiteral("Cob") : QStringLiteral("Con")) + op + ddMMyyyy + QStringLiteral(".rem");
    if (b == u"CAIXA ECONôMICA FEDERAL")
        return QStringLiteral("Cob") + op + ddMMyyyy + (receber ? QStringLiteral(".rem") : QStringLiteral(".txt"));
    if (b == u"CAIXA ECONOMICA FEDERAL" && receber) return QStringLiteral("Cob") + op + ddMMyyyy + QStringLiteral(".rem");
    if (b == u"UNIBANCO") return QStringLiteral("Uni") + ddMM + QStringLiteral("1.rem");
    if (b == u"BRADESCO")
        return QStringLiteral("C") + (receber ? op : QString()) + ddMM + QStringLiteral("1.rem");
    if ((b == u"BRADESCO(TELE)" || b == u"BANCO RURAL S. A.") && receber)
        return QStringLiteral("C") + op + ddMM + QStringLiteral("1.rem");
    if (b == u"BANCO ITAú S.A.")
        return (receber ? QStringLiteral("Cb") : QStringLiteral("Cn")) + op + ddMM + QStringLiteral(".txt");
    if (b == u"HSBC" && receber) return QStringLiteral("Hs") + op + ddMM + QStringLiteral(".txt");
    if (b == u"SICREDI" && receber) {
        static const char meses[] = "123456789OND";
        return cc + QChar::fromLatin1(meses[d.month() - 1]) + d.toString(QStringLiteral("dd")) + QStringLiteral(".crm");
    }
    if (b == u"INTER" && !receber)
        return QStringLiteral("CI400_001_%1.rem").arg(c.SequenciaArquivo, 7, 10, QLatin1Char('0'));
    return padrao;
}

QString CaminhoNaPasta(const QString& pasta, const QString& nome, QString* erro)
{
    const QDir dir(pasta);
    if (pasta.trimmed().isEmpty() || !dir.exists()) {
        if (erro) *erro = QStringLiteral("A pasta de remessa \"%1\" não existe. Informe a pasta correta na configuração.").arg(pasta);
        return {};
    }
    // The names are made of letters, digits, "_" and "." only; still, a
    // name that would leave the folder is refused.
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome.startsWith(u'.')) {
        if (erro) *erro = QStringLiteral("Nome de arquivo de remessa inválido: \"%1\".").arg(nome);
        return {};
    }
    return dir.absoluteFilePath(nome);
}

QString NomeParaAnterior(const QString& caminho)
{
    const QFileInfo fi(caminho);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix();
    for (int n = 1;; ++n) {
        const QString c = fi.dir().absoluteFilePath(base + QStringLiteral("_%1").arg(n) +
                                                    (ext.isEmpty() ? QString() : QStringLiteral(".") + ext));
        if (!QFileInfo::exists(c)) return c;
    }
}

}
