/*
 * Reads .xls workbooks through a separate helper program and parses the binary records it prints
 * on standard output. LerPlanilha picks the .xlsx reader or this route from a file's first bytes.
 * LerPrimeiraPlanilhaXls runs the helper under a time and size limit and hands its whole output to
 * leitorxls::Ler, which returns the full sheet or an empty one with a message. The Escrever
 * functions produce the records Ler expects: the signature, cells in ascending order, then one end
 * or refusal record. The helper path, the deadline and the report listener are process-wide
 * settings, changed through the references their functions return.
 */
#include "platform/office/LeitorXls.h"
#include "platform/office/PlanilhaXlsx.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>

namespace office {

QString& LeitorXls()
{
    static QString caminho;
    return caminho;
}

// In milliseconds. The count starts once the helper is running, so the time spent starting it is
// not included.
int& PrazoLeitorXlsMs()
{
    // A workbook of the largest size the format allows is read in a few
    // seconds; a helper still running after this is stuck in a loop.
    static int prazo = 30000;
    return prazo;
}

// When set, the listener receives up to 1 MiB of the helper's error output, after the helper exits
// with CodigoSanitizadorXls.
std::function<void(const QByteArray&)>& AoRelatorioDoSanitizadorXls()
{
    static std::function<void(const QByteArray&)> f;
    return f;
}

namespace leitorxls {

namespace {

// A plain char array without a terminating zero, so sizeof gives exactly the five bytes that are
// written and compared.
constexpr char Assinatura[] = {'P', 'X', 'L', 'S', '\x01'};
constexpr qsizetype TamanhoAssinatura = sizeof(Assinatura);
// A cell holds at most 32,767 characters (three UTF-8 bytes each at most);
// anything much longer did not come from a sheet.
constexpr quint32 TextoMaximo = 1 << 20;

// Fixed little-endian order, whatever the machine: 258 is written as 02 01 00 00.
void escreverU32(QByteArray& saida, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    saida.append(b, 4);
}

// Reads the output front to back; every read checks what is left.
class Leitor {
public:
    explicit Leitor(const QByteArray& b) : b_(b) {}
    qsizetype resta() const { return b_.size() - pos_; }
    bool u8(quint8& v)
    {
        if (resta() < 1) return false;
        v = quint8(b_[pos_++]);
        return true;
    }
    bool u32(quint32& v)
    {
        if (resta() < 4) return false;
        // Reading from a raw pointer copes with unaligned positions, which arise because one-byte
        // and four-byte fields are mixed.
        v = qFromLittleEndian<quint32>(b_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool bytes(quint32 n, QByteArray& v)
    {
        if (qsizetype(n) > resta()) return false;
        v = b_.mid(pos_, n);
        pos_ += n;
        return true;
    }

private:
    // Held by reference, so the array must outlive the reader.
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

QString mensagemRecusa(const QString& arquivo, quint32 motivo, qint32 codigo)
{
    switch (Recusa(motivo)) {
    case Recusa::NaoAbriu: return QStringLiteral("Não foi possível abrir a planilha %1.").arg(arquivo);
    case Recusa::SemMemoria: return QStringLiteral("Memória insuficiente para ler a planilha %1.").arg(arquivo);
    case Recusa::SemFolha: return QStringLiteral("A planilha %1 não tem nenhuma folha de dados.").arg(arquivo);
    case Recusa::Senha: return QStringLiteral("A planilha %1 está protegida por senha.").arg(arquivo);
    case Recusa::GrandeDemais:
        return QStringLiteral("A planilha %1 está danificada: diz ter mais linhas ou colunas do que uma planilha .xls "
                              "comporta.")
            .arg(arquivo);
    // Leaves the switch for the message below, the only one that shows the numeric code.
    case Recusa::Danificada: break;
    }
    return QStringLiteral("A planilha %1 está danificada ou não é uma pasta de trabalho do Excel (código %2).")
        .arg(arquivo)
        .arg(codigo);
}

QString MensagemIlegivel(const QString& arquivo, const QString& motivo)
{
    return QStringLiteral("Planilha .xls danificada ou ilegível: %1 (%2).").arg(arquivo, motivo);
}

}

void EscreverInicio(QByteArray& saida)
{
    saida.append(Assinatura, TamanhoAssinatura);
}

// Record layout: 'C', row, column, number flag, byte length, text. A three-byte text gives
// 1+4+4+1+4+3 = 17 bytes. Ler refuses the entire output if a text is empty or a position does not
// come after the previous one.
void EscreverCelula(QByteArray& saida, quint32 linha, quint32 coluna, bool numero, const QByteArray& textoUtf8)
{
    saida.append('C');
    escreverU32(saida, linha);
    escreverU32(saida, coluna);
    saida.append(numero ? '\x01' : '\x00');
    escreverU32(saida, quint32(textoUtf8.size()));
    saida.append(textoUtf8);
}

// The count must equal the number of cell records written, since Ler compares it with its own.
void EscreverFim(QByteArray& saida, quint32 celulas)
{
    saida.append('F');
    escreverU32(saida, celulas);
}

// A negative code survives the unsigned field because Ler casts it back: -11 travels as F5 FF FF
// FF.
void EscreverRecusa(QByteArray& saida, Recusa motivo, qint32 codigo)
{
    saida.append('E');
    escreverU32(saida, quint32(motivo));
    escreverU32(saida, quint32(codigo));
}

Planilha Ler(const QByteArray& saida, const QString& arquivo, QString* erro)
{
    const auto ilegivel = [&](const QString& motivo) {
        if (erro) *erro = MensagemIlegivel(arquivo, motivo);
        return Planilha();
    };
    const auto invalida = [&]() { return ilegivel(QStringLiteral("o leitor de planilhas devolveu dados inválidos")); };
    if (!saida.startsWith(QByteArray::fromRawData(Assinatura, TamanhoAssinatura))) return invalida();
    Leitor l(saida);
    QByteArray pular;
    // Cannot fail, as the prefix has just been matched; it only moves the reader past the
    // signature.
    l.bytes(quint32(TamanhoAssinatura), pular);

    Planilha p;
    quint32 celulas = 0;
    // Lower than any valid position, since rows and columns start at 1, so a first cell at (1,1)
    // passes the order check.
    Posicao anterior{0, 0};
    for (;;) {
        quint8 tipo = 0;
        if (!l.u8(tipo)) return invalida();  // cut short: no end record
        if (tipo == 'C') {
            quint32 linha = 0, coluna = 0, tamanho = 0;
            quint8 numero = 0;
            QByteArray utf8;
            if (!l.u32(linha) || !l.u32(coluna) || !l.u8(numero) || !l.u32(tamanho)) return invalida();
            // The order of the tests matters: the length is limited by TextoMaximo before bytes()
            // copies anything.
            if (linha < 1 || linha > LinhasMaximas || coluna < 1 || coluna > ColunasMaximas || numero > 1 ||
                tamanho == 0 || tamanho > TextoMaximo || !l.bytes(tamanho, utf8))
                return invalida();
            const Posicao pos{int(linha), int(coluna)};
            // Pairs compare by row, then column: (3,1) may follow (2,5), but (2,9) may not follow
            // (3,1).
            if (!(anterior < pos)) return invalida();  // out of order or repeated
            anterior = pos;
            // Stateless turns a sequence cut off at the end of the text into an error. Decoding
            // happens when the QString is built, so hasError() means something only after that.
            QStringDecoder utf(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString texto = utf(utf8);
            if (utf.hasError()) return invalida();
            if (numero) {
                bool ok = false;
                // The parsed value is only a check; the helper's text is stored unchanged. One
                // flagged number that is not finite refuses the entire output.
                const double d = QLocale::c().toDouble(texto, &ok);
                if (!ok || !std::isfinite(d)) return invalida();
                p.numeros.insert(pos);
            }
            p.celulas.insert(pos, texto);
            ++celulas;
        } else if (tipo == 'F') {
            quint32 declaradas = 0;
            // The end record must be the last thing in the output and agree with the cells
            // counted.
            if (!l.u32(declaradas) || declaradas != celulas || l.resta() != 0) return invalida();
            return p;
        } else if (tipo == 'E') {
            quint32 motivo = 0, codigo = 0;
            if (!l.u32(motivo) || !l.u32(codigo) || l.resta() != 0) return invalida();
            if (motivo < quint32(Recusa::NaoAbriu) || motivo > quint32(Recusa::GrandeDemais)) return invalida();
            if (erro) *erro = mensagemRecusa(arquivo, motivo, qint32(codigo));
            // Cells read before the refusal are dropped.
            return {};
        } else {
            return invalida();
        }
    }
}

}

Planilha LerPrimeiraPlanilhaXls(const QString& arquivo, QString* erro)
{
    // The sheet of the largest size the format allows; a helper writing
    // more is not reading a workbook.
    constexpr qint64 SaidaMaxima = qint64(512) << 20;
    const auto ilegivel = [&](const QString& motivo) {
        if (erro) *erro = leitorxls::MensagemIlegivel(arquivo, motivo);
        return Planilha();
    };

    QString leitor = LeitorXls();
    if (leitor.isEmpty())
        leitor = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pradomeris-lerxls"));
    const QFileInfo info(leitor);
    QProcess p;
    // No shell: the file's name reaches the helper as one argument, whatever
    // it holds. The helper's own error output (a crash report) is not ours
    // to show: it is kept only for the sanitizers' listener, when one of
    // them ends the helper.
    p.setProgram(info.absoluteFilePath());
    // An absolute path cannot be mistaken for an option, even if the file's name begins with a
    // dash.
    p.setArguments({QFileInfo(arquivo).absoluteFilePath()});
    p.setStandardInputFile(QProcess::nullDevice());
    QTemporaryFile erros;
    if (AoRelatorioDoSanitizadorXls() && erros.open()) p.setStandardErrorFile(erros.fileName());
    else p.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const QString& opcoes : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")}) {
        // Adds to existing options instead of replacing them: "a=1" becomes "a=1:exitcode=N".
        const QString antes = ambiente.value(opcoes);
        ambiente.insert(opcoes, (antes.isEmpty() ? QString() : antes + u':')
                                    + QStringLiteral("exitcode=%1").arg(CodigoSanitizadorXls));
    }
    p.setProcessEnvironment(ambiente);
    if (info.isFile() && info.isExecutable()) p.start(QIODevice::ReadOnly);
    // Repeats the file test so that waitForStarted() is reached only if start() was called.
    if (!info.isFile() || !info.isExecutable() || !p.waitForStarted()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler a planilha %1: o programa de leitura de planilhas .xls (%2) "
                                   "não foi encontrado ou não pôde ser iniciado.")
                        .arg(arquivo, info.absoluteFilePath());
        return {};
    }

    QByteArray saida;
    const QDeadlineTimer prazo(PrazoLeitorXlsMs());
    bool terminou = false;
    while (!prazo.hasExpired()) {
        // Waits in slices of 1 ms to 1 s: 1000 with 30000 ms left, 400 with 400 left. False means
        // the slice ran out or the helper ended, and state() tells which.
        if (p.waitForReadyRead(int(qBound(qint64(1), prazo.remainingTime(), qint64(1000))))) {
            saida += p.readAllStandardOutput();
            if (saida.size() > SaidaMaxima) {
                p.kill();
                p.waitForFinished();
                return ilegivel(QStringLiteral("o leitor de planilhas devolveu dados demais"));
            }
        } else if (p.state() == QProcess::NotRunning) {
            terminou = true;
            break;
        }
    }
    // A helper that ended just as the deadline passed counts as finished, not late.
    if (!terminou && p.state() == QProcess::NotRunning) terminou = true;
    if (!terminou) {
        p.kill();
        p.waitForFinished();
        return ilegivel(QStringLiteral("a leitura não terminou em %1 segundos").arg(PrazoLeitorXlsMs() / 1000.0));
    }
    // Collects output still buffered when the process ended. It bypasses the loop's size check,
    // hence the second check below.
    saida += p.readAllStandardOutput();
    // Tested before the general exit code check, so that the listener gets its report.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == CodigoSanitizadorXls) {
        if (const auto& ouvinte = AoRelatorioDoSanitizadorXls()) {
            erros.seek(0);
            ouvinte(erros.read(1 << 20));
        }
        return ilegivel(QStringLiteral("o leitor de planilhas parou com uma falha ao lê-la"));
    }
    if (p.exitStatus() == QProcess::CrashExit)
        return ilegivel(QStringLiteral("o leitor de planilhas parou com uma falha ao lê-la"));
    // Refusal records also need exit code 0; with another code the output is not parsed.
    if (p.exitCode() != 0)
        return ilegivel(QStringLiteral("o leitor de planilhas terminou com o código de erro %1").arg(p.exitCode()));
    if (saida.size() > SaidaMaxima) return ilegivel(QStringLiteral("o leitor de planilhas devolveu dados demais"));
    return leitorxls::Ler(saida, arquivo, erro);
}

Planilha LerPlanilha(const QString& arquivo, QString* erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a planilha %1.").arg(arquivo);
        return {};
    }
    // A shorter file yields fewer bytes and cannot equal the eight-byte signature below.
    const QByteArray inicio = f.read(8);
    f.close();
    if (inicio.startsWith(QByteArrayLiteral("PK\x03\x04"))) return LerPrimeiraPlanilha(arquivo, erro);
    if (inicio == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return LerPrimeiraPlanilhaXls(arquivo, erro);
    if (erro)
        *erro = QStringLiteral("O arquivo %1 não é uma planilha do Excel (.xlsx ou .xls).").arg(arquivo);
    return {};
}

}
