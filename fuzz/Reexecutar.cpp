// The main of a fuzz target outside the fuzz build: runs the target on every
// input named (files, or folders whose files are read, not their
// subfolders), once each, as the fuzzer would start. A reader that crashes
// or breaks one of the target's rules on a known input stops the program
// (the test run shows which input); otherwise it ends with 0. A regression
// folder not yet created is passed over; no input at all is a failure.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

QStringList entradas(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (info.isFile()) return {caminho};
    QStringList r;
    if (!info.isDir()) return r;
    const QDir pasta(caminho);
    for (const QString& nome : pasta.entryList(QDir::Files, QDir::Name))
        if (!nome.startsWith(QLatin1String("README"))) r << pasta.filePath(nome);
    return r;
}

}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int lidas = 0;
    for (int i = 1; i < argc; ++i) {
        const QString caminho = QString::fromLocal8Bit(argv[i]);
        for (const QString& arquivo : entradas(caminho)) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "não foi possível ler %s\n", qPrintable(arquivo));
                return 2;
            }
            const QByteArray dados = f.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(arquivo));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(dados.constData()), size_t(dados.size()));
            ++lidas;
        }
    }
    std::fprintf(stderr, "%d entradas sem falha\n", lidas);
    return lidas > 0 ? 0 : 2;
}
