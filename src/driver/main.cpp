// tavrik: prints the dump of a model file and shows its first model.
int main()
{
    return 1;
}
