float4 lights[4];
int count;
float4 Main(float4 p : POSITION) : POSITION
{
    for (int i = 0; i < count; ++i) p += lights[i];
    return p;
}
